// The TCP client port (a printer's port 9100) on BSD sockets.
#pragma once

#include <atomic>

#include "port/posix/socket_io_posix.h"

namespace rw {

class VqTcpClientIO_posix : public VqSocketIO_posix, public virtual VqTcpClientIO {
 public:
  static constexpr unsigned kGracefulCloseWaitMs = 3000;

  ~VqTcpClientIO_posix() override;

  bool OpenDefault(const char *name) override;
  bool Connect(const char *local, const char *remote, int port, unsigned timeoutMs) override;
  int Send(const uint8_t *buffer, int count) override;
  int Recv(uint8_t *buffer, int size) override;
  bool SetKeepAlive(bool on) override;
  bool SetKeepAliveValues(bool on, unsigned idleMs, unsigned intervalMs, unsigned probes) override;

  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  int ReadDevice(uint8_t *buffer, int count, unsigned timeout) override;
  void CloseDevice() override;

  // With the graceful close on (the default), closing first tells the
  // printer no more data comes and waits for it to close its side.
  void SetGracefulClose(bool on) { graceful_.store(on); }

 private:
  bool ConnectSocket(uint32_t address, uint16_t port, unsigned timeoutMs);
  void GracefulClose();

  std::atomic<bool> graceful_{true};
};

}  // namespace rw
