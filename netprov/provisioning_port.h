// The UDP port that discovery, configuration and Airkiss work through: no
// worker thread (their own receive threads read it with RecvFrom), allowed
// to broadcast, and sharing its port with other listeners that allow it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "port/socket_io.h"

namespace rw {

class ProvisioningPort {
 public:
  ProvisioningPort();
  // Opens without a worker, with the address shared, broadcasts allowed and
  // both time-outs set. False when the port cannot be opened; `why` then
  // holds the system's reason.
  bool OpenBroadcast(const char *local, int localPort, const char *remote, int remotePort, unsigned sendTimeoutMs,
                     unsigned receiveTimeoutMs, std::string *why);

  bool IsOpened() const { return io_->IsOpened(); }
  bool IsBroken() const { return io_->IsBroken(); }
  int Write(const uint8_t *buffer, int count, unsigned timeout) { return io_->Write(buffer, count, timeout); }
  int RecvFrom(uint8_t *buffer, int size, uint32_t *address, uint16_t *port) {
    return io_->RecvFrom(buffer, size, address, port);
  }
  void Close() { io_->Close(); }

 private:
  std::unique_ptr<VqUdpClientIO> io_;
};

}  // namespace rw
