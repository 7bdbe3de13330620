// The TCP client port (a printer's port 9100) on BSD sockets.
#pragma once

#include "port/posix/socket_io_posix.h"

namespace rw {

class VqTcpClientIO_posix : public VqSocketIO_posix, public virtual VqTcpClientIO {
 public:
  static constexpr unsigned kGracefulCloseWaitMs = 3000;

  ~VqTcpClientIO_posix() override;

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
  // The last receive took less than it could: the socket is empty, so the
  // next one waits for input first instead of asking in vain (touched by
  // the receiving worker only).
  bool drained_ = false;
};

}  // namespace rw
