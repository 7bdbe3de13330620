// The TCP client port (a printer's port 9100) on Windows Sockets.
#pragma once

#include "port/win32/socket_io_win32.h"

namespace rw {

class VqTcpClientIO_win32 : public VqSocketIO_win32, public virtual VqTcpClientIO {
 public:
  static constexpr unsigned kGracefulCloseWaitMs = 3000;

  ~VqTcpClientIO_win32() override;

  bool Connect(const char *local, const char *remote, int port, unsigned timeoutMs) override;
  int Send(const uint8_t *buffer, int count) override;
  int Recv(uint8_t *buffer, int size) override;
  bool SetKeepAlive(bool on) override;
  bool SetKeepAliveValues(bool on, unsigned idleMs, unsigned intervalMs, unsigned probes) override;

  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  int ReadDevice(uint8_t *buffer, int count, unsigned timeout) override;
  // Closing first tells the printer no more data comes and waits for it to
  // close its side.
  void CloseDevice() override;

 private:
  bool ConnectSocket(uint32_t address, uint16_t port, unsigned timeoutMs);
  void GracefulClose();
  bool drained_ = false;  // touched by the receiving worker only
};

}  // namespace rw
