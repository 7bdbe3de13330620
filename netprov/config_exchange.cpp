/*
 * Checks a configuration target and runs one request-and-confirmation exchange over a UDP
 * broadcast port. ExchangeConfigRequest opens a handler's port and installs a receive function
 * that watches for a reply matching the request. It then launches the receive thread and writes
 * the request again and again, waiting up to one interval after each write, until the reply
 * arrives, a send fails or the deadline passes. The receive thread and the sending loop share only
 * an atomic flag and the EventCount. Stop closes the port and waits for the thread, so the
 * captured locals outlive every call of the receive function.
 */
#include "netprov/config_exchange.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <atomic>
#include <mutex>

#include "base/clock.h"
#include "base/last_error.h"
#include "codec/config_codec.h"
#include "netprov/udp_broadcast_handler.h"
#include "port/system_error.h"
#include "rollwise.h"

namespace rw {
namespace {

// Replies are short; anything longer is no confirmation.
constexpr size_t kReceiveBufferSize = 256;

const char *AnyWhenEmpty(const char *address) { return address == nullptr || *address == '\0' ? "0.0.0.0" : address; }

}  // namespace

// The checks run in a fixed order and stop at the first failure, which records its own
// invalid-argument error. The local address may be null or empty, but a given one must parse. The
// local port may be 0, but the printer's port must be at least 1.
bool CheckConfigTarget(const ConfigTarget &t) {
  if (t.localIp != nullptr && *t.localIp != '\0' && !ParseDottedIPv4(t.localIp)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the local address \"%.32s\" is not a dotted IPv4 address", t.localIp);
    return false;
  }
  if (t.remoteIp == nullptr || !ParseDottedIPv4(t.remoteIp)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the printer's address \"%.32s\" is not a dotted IPv4 address",
                 t.remoteIp ? t.remoteIp : "(null)");
    return false;
  }
  if (t.localPort < 0 || t.localPort > 65535) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the local port %d is not between 0 and 65535", t.localPort);
    return false;
  }
  if (t.remotePort < 1 || t.remotePort > 65535) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the printer's port %d is not between 1 and 65535", t.remotePort);
    return false;
  }
  // Zero is accepted for both values; the sending loop itself turns a zero interval into a 1 ms
  // wait.
  if (t.intervalMs < 0 || t.timeoutMs < 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the interval (%d ms) and time-out (%d ms) must not be negative",
                 t.intervalMs, t.timeoutMs);
    return false;
  }
  return true;
}

int ExchangeConfigRequest(const ConfigTarget &t, const std::vector<uint8_t> &request, const char *what,
                          const std::string &mac) {
  const char *local = AnyWhenEmpty(t.localIp);
  VqIOUdpBroadcastHandler handler(kReceiveBufferSize);
  ProvisioningPort &port = handler.Port();
  std::string why;
  if (!port.OpenBroadcast(local, t.localPort, t.remoteIp, t.remotePort, static_cast<unsigned>(t.timeoutMs),
                          static_cast<unsigned>(t.intervalMs), &why)) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open the configuration port on %s:%d: %s", local, t.localPort,
                 why.c_str());
    return 0;
  }

  // The receive thread ends before this function returns (handler.Stop).
  EventCount changed;
  std::atomic<bool> confirmed{false};
  // A datagram that does not match the request returns true, so the thread keeps listening. The
  // first match returns false and ends the thread. The flag is stored before Notify so that the
  // waiting predicate sees it.
  handler.SetReceiveFunction([&](const uint8_t *data, int size, uint32_t, uint16_t) {
    if (!IsConfigReply(request, data, static_cast<size_t>(size))) return true;
    confirmed.store(true);
    changed.Notify();
    return false;
  });
  // Returning here is still orderly: the handler's destructor calls Stop, and Launch has taken
  // back its count, so the wait ends at once.
  if (!handler.Launch()) {
    SetLastError(ROLLWISE_E_INTERNAL, "cannot start the thread that waits for the printer's confirmation");
    return 0;
  }

  // The deadline is checked only after a write and a wait, so at least one request goes out even
  // with a time-out of 0.
  const Deadline deadline(static_cast<uint64_t>(t.timeoutMs));
  const int size = static_cast<int>(request.size());
  int sent = 0;
  for (;;) {
    // Clearing first means a short write with no system error is reported as a timed-out send
    // rather than as an earlier error.
    ClearSystemError();
    const int written = port.Write(request.data(), size, static_cast<unsigned>(t.timeoutMs));
    if (written < size) {
      const int error = LastSystemError();
      SetLastError(ROLLWISE_E_IO, "cannot send the %s to %s:%d: %s", what, t.remoteIp, t.remotePort,
                   error != 0 ? SystemErrorText(error) : "the send timed out");
      break;
    }
    ++sent;
    // An interval of 0 still leaves the printer a moment to answer, rather
    // than flooding the network for the whole time-out.
    if (changed.Await(Now() + std::chrono::milliseconds(std::max(t.intervalMs, 1)), [&] { return confirmed.load(); }))
      break;
    // For example, with an interval of 500 ms and a time-out of 1200 ms, the request goes out at
    // about 0, 500 and 1000 ms. The check after the third wait then fails, and the error reports
    // that it was sent 3 times.
    if (deadline.Exceeded()) {
      SetLastError(ROLLWISE_E_TIMEOUT, "no printer with MAC address %s confirmed the %s within %d ms (sent %d times to %s:%d)",
                   mac.c_str(), what, t.timeoutMs, sent, t.remoteIp, t.remotePort);
      break;
    }
  }
  // Stop has to come before the return: the receive function holds references to `confirmed`,
  // `changed` and `request`.
  handler.Stop();
  // The flag is read after Stop, so a confirmation that arrived just as a send failed still
  // counts.
  return confirmed.load() ? 1 : 0;
}

}  // namespace rw
