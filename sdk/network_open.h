// Opening handles on the network ports.
#pragma once

#include <functional>

#include "sdk/handle.h"

namespace rw {

// The handle behind JX_Proto_OpenUdp: a UDP port bound to (local,
// localPort) when given and aimed at the dotted remote address and port;
// status push off, no open notification, no automatic close. `prepare`
// runs on the handle before it is registered.
void *OpenUdpHandle(const char *local, int localPort, const char *remote, int remotePort,
                    const std::function<void(Handle &)> &prepare = {});

}  // namespace rw
