// Opening handles on the network ports.
#pragma once

namespace rw {

// The handle behind JX_Proto_OpenUdp: a UDP port bound to (local,
// localPort) when given and aimed at the dotted remote address and port;
// status push off, no open notification, no automatic close. Datagrams
// arrive whole or not at all and carry their own checksum, so the handle
// takes the maintenance packets in them without the packet checks.
void *OpenUdpHandle(const char *local, int localPort, const char *remote, int remotePort);

}  // namespace rw
