#include "netprov/provisioning_port.h"

#include "port/platform_ports.h"
#include "port/system_error.h"

namespace rw {

ProvisioningPort::ProvisioningPort() : io_(NewUdpClientIO()) {}

bool ProvisioningPort::OpenBroadcast(const char *local, int localPort, const char *remote, int remotePort,
                                     unsigned sendTimeoutMs, unsigned receiveTimeoutMs, std::string *why) {
  ClearSystemError();
  // The address is shared before the bind: an Airkiss receiver on the same
  // machine and port 10000 must not lock us out.
  if (!io_->OpenNoWorker(local, localPort, remote, remotePort, /*shareAddress=*/true)) {
    const int error = LastSystemError();
    *why = error != 0 ? SystemErrorText(error) : "the system gave no reason";
    return false;
  }
  io_->SetReuseAddress(true);
  io_->SetBroadcast(true);
  io_->SetSendTimeout(sendTimeoutMs);
  io_->SetReceiveTimeout(receiveTimeoutMs);
  return true;
}

}  // namespace rw
