// Opening TCP and UDP handles, and the link supervision of status push mode.
#include <memory>
#include <string>

#include "port/platform_ports.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/network_open.h"
#include "sdk/open_sequence.h"
#include "sdk/received_handler.h"
#include "sdk/status_push.h"

using namespace rw;

namespace {
// Parameter texts keep what a 300-byte field always kept.
std::string Kept(const char *text) { return std::string(text ? text : "").substr(0, 299); }

// With 6000 ms of idle time, 2000 ms between probes and 3 probes, a silent link is given up after
// about 6000 + 3 × 2000 = 12000 ms without a reply.
constexpr unsigned kKeepAliveIdleMs = 6000, kKeepAliveIntervalMs = 2000, kKeepAliveProbes = 3;

// Above 0 the caller's time-out bounds the connect; otherwise the system's
// own connect time applies.
void *OpenTcpHandle(const char *local, const char *remote, int port, int timeoutMs, int statusPushMode) {
  auto openPort = [&](Handle &h) {
    auto tcp = NewTcpClientIO();
    // Receiving is wired to the handle before Connect runs.
    ReceiveFromOpen(h, *tcp);
    // A time-out of 0 or below is passed to Connect as 0.
    if (!tcp->Connect(local, remote, port, timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0)) return false;
    h.port = std::move(tcp);
    h.params.tcpAddress = Kept(remote);
    h.params.tcpPort = static_cast<uint16_t>(port);
    return true;
  };
  // Runs as the sequence's afterOpen step and acts only when the active port is a TCP client.
  auto keepAlive = [](Handle &h) {
    if (auto *tcp = dynamic_cast<VqTcpClientIO *>(h.Active()))
      tcp->SetKeepAliveValues(true, kKeepAliveIdleMs, kKeepAliveIntervalMs, kKeepAliveProbes);
  };
  return RunOpenSequence(
      {.kind = kKindTcp, .statusPushMode = statusPushMode, .announced = true, .openPort = openPort, .afterOpen = keepAlive});
}

}  // namespace

namespace rw {

void *OpenUdpHandle(const char *local, int localPort, const char *remote, int remotePort) {
  // A null or empty remote address is refused before any port is created.
  if (remote == nullptr || *remote == '\0') return RefuseUnnamedOpen("the remote address", remote);
  auto openPort = [&](Handle &h) {
    auto port = NewUdpClientIO();
    ReceiveFromOpen(h, *port);
    if (!port->Open(local, localPort, remote, remotePort)) return false;
    h.port = std::move(port);
    h.params.udpAddress = Kept(remote);
    h.params.udpPort = static_cast<uint16_t>(remotePort);
    // Both packet checks are switched off for UDP handles; the TCP open leaves them as they are.
    h.packets.SetChecks(false, false);
    return true;
  };
  // Unlike TCP, this open is neither announced nor given a status push mode.
  return RunOpenSequence({.kind = kKindUdp, .openPort = openPort});
}

}  // namespace rw

JX_HANDLE JX_Port_OpenTcp(const char *local_address, const char *remote, int port, int timeout_ms,
                          int status_push_mode) {
  return Guarded<void *>(nullptr, [&] {
    // The open runs inside AnnouncedOpen, with the label that names the remote argument.
    return AnnouncedOpen("the printer address", remote, [&] { return OpenTcpHandle(local_address, remote, port, timeout_ms, status_push_mode); });
  });
}

int JX_Port_IsConnectionValid(JX_HANDLE handle) {
  // 1 only when ConnectionAlive says so; otherwise 0, which is also what WithHandle is given for a
  // handle it cannot use.
  return WithHandle(handle, 0, [](Handle &h) { return ConnectionAlive(h) ? 1 : 0; });
}
