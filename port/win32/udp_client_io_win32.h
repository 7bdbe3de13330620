// The UDP port on Windows Sockets: bound to a local address, aimed at one
// remote address and port (a printer's maintenance port 5100).
#pragma once

#include <atomic>

#include "port/win32/socket_io_win32.h"

namespace rw {

class VqUdpClientIO_win32 : public VqSocketIO_win32, public virtual VqUdpClientIO {
 public:
  ~VqUdpClientIO_win32() override;

  bool Open(const char *local, int localPort, const char *remote, int remotePort) override;
  bool OpenNoWorker(const char *local, int localPort, const char *remote, int remotePort,
                    bool shareAddress = false) override;
  int SendTo(const uint8_t *buffer, int count, uint32_t address, uint16_t port) override;
  int RecvFrom(uint8_t *buffer, int size, uint32_t *address, uint16_t *port) override;
  bool SetBroadcast(bool on) override;

  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  int ReadDevice(uint8_t *buffer, int count, unsigned timeout) override;
  void CloseDevice() override { CloseSocket(); }

 private:
  bool OpenSocket(const char *local, int localPort, const char *remote, int remotePort, bool shareAddress);

  std::atomic<uint32_t> remoteAddress_{0};  // network byte order
  std::atomic<uint16_t> remotePort_{0};
};

}  // namespace rw
