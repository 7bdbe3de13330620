#include "netprov/provisioning_port.h"

#include <cerrno>

namespace rw {

bool ProvisioningPort::OpenBroadcast(const char *local, int localPort, const char *remote, int remotePort,
                                     unsigned sendTimeoutMs, unsigned receiveTimeoutMs, int *error) {
  errno = 0;
  if (!OpenNoWorker(local, localPort, remote, remotePort)) {
    *error = errno;
    return false;
  }
  SetReuseAddress(true);
  SetBroadcast(true);
  SetSendTimeout(sendTimeoutMs);
  SetReceiveTimeout(receiveTimeoutMs);
  return true;
}

bool ProvisioningPort::Bind(const char *address, int port) {
  SetReuseAddress(true);
  return VqUdpClientIO_posix::Bind(address, port);
}

}  // namespace rw
