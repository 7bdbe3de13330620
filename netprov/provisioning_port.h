// The UDP port that discovery, configuration and Airkiss work through: no
// worker thread (their own receive threads read it with RecvFrom), allowed
// to broadcast, and sharing its port with other listeners that allow it.
#pragma once

#include "port/posix/udp_client_io_posix.h"

namespace rw {

class ProvisioningPort : public VqUdpClientIO_posix {
 public:
  // OpenNoWorker, then the reuse-address and broadcast options and both
  // time-outs. False when the port cannot be opened; `error` then holds
  // the system's reason (an errno value, 0 when none is known).
  bool OpenBroadcast(const char *local, int localPort, const char *remote, int remotePort, unsigned sendTimeoutMs,
                     unsigned receiveTimeoutMs, int *error);

 protected:
  // Linux lets sockets share a port only when every one of them allowed it
  // before it bound, so the option goes on before the bind: an Airkiss
  // receiver on the same machine and port 10000 must not lock us out.
  bool Bind(const char *address, int port) override;
};

}  // namespace rw
