// JX_Airkiss_ConfigWireless and JX_Airkiss_CancelConfig: one Airkiss run
// at a time in the process. A run broadcasts the length list to UDP port
// 10000 until the printer, having joined the network, announces itself on
// that port with the run's random byte, or until the time is up or the
// run is cancelled.
#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "base/event_count.h"
#include "base/last_error.h"
#include "base/never_destroyed.h"
#include "netprov/airkiss_lengths.h"
#include "netprov/udp_broadcast_handler.h"
#include "netprov/whole_second_deadline.h"
#include "rollwise.h"

namespace rw {
namespace {

constexpr int kAirkissPort = 10000;
constexpr unsigned kSocketTimeoutMs = 1000;
constexpr size_t kReceiveBufferSize = 256;
// Announcements carrying the random byte that make a run succeed.
constexpr int kAnnouncedBytesNeeded = 20;
constexpr auto kPauseAfterSend = std::chrono::milliseconds(5);

// The process-wide configuration: `running` lets one run at a time; the
// cancel flag and the wake-up of a pausing run are apart from it, so that
// a cancel never waits for the run it ends.
struct Airkiss {
  std::mutex running;
  std::mt19937 random{std::random_device{}()};  // under `running`
  std::atomic<bool> cancel{false};
  // Bumped by a cancel and by the announcement.
  EventCount changed;
};

Airkiss &Shared() {
  static NeverDestroyed<Airkiss> airkiss;
  return airkiss.Get();
}

// Never 0: a run hears its own broadcasts, whose bytes are all 0.
uint8_t RandomByte(std::mt19937 &generator) {
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(generator));
}

bool CheckedText(const char *text, const char *what, std::string_view *out) {
  if (text == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "no %s given (NULL)", what);
    return false;
  }
  *out = std::string_view(text, strnlen(text, kAirkissMaxData + 1));
  return true;
}

int Configure(const char *ssidText, const char *passwordText, unsigned timeoutMs) {
  std::string_view ssid, password;
  if (!CheckedText(ssidText, "network name", &ssid) || !CheckedText(passwordText, "password", &password)) return 0;
  if (ssid.empty()) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the network name is empty");
    return 0;
  }
  if (ssid.size() + password.size() + 1 > kAirkissMaxData) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT,
                 "the network name and password are too long for Airkiss: together at most %zu bytes, not %zu%s",
                 kAirkissMaxData - 1, ssid.size() + password.size(),
                 ssid.size() > kAirkissMaxData || password.size() > kAirkissMaxData ? " or more" : "");
    return 0;
  }

  Airkiss &shared = Shared();
  std::lock_guard run(shared.running);
  shared.cancel.store(false);
  const uint8_t random = RandomByte(shared.random);
  const std::vector<uint16_t> lengths = AirkissLengths(ssid, password, random);

  VqIOUdpBroadcastHandler handler(kReceiveBufferSize);
  ProvisioningPort &port = handler.Port();
  std::string why;
  if (!port.OpenBroadcast("0.0.0.0", kAirkissPort, "255.255.255.255", kAirkissPort, kSocketTimeoutMs,
                          kSocketTimeoutMs, &why)) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open UDP port %d for Airkiss: %s", kAirkissPort, why.c_str());
    return 0;
  }
  std::atomic<bool> announced{false};
  int heard = 0;           // on the receive thread only
  handler.SetReceiveFunction([&](const uint8_t *data, int size, uint32_t, uint16_t) {
    heard += static_cast<int>(std::count(data, data + size, random));
    if (heard < kAnnouncedBytesNeeded) return true;
    announced.store(true);
    shared.changed.Notify();
    return false;
  });
  if (!handler.Launch()) {
    SetLastError(ROLLWISE_E_INTERNAL, "cannot start the thread that listens for the printer's announcement");
    return 0;
  }

  const std::vector<uint8_t> zeros(kAirkissMaxLength, 0);
  const WholeSecondDeadline deadline(timeoutMs);
  size_t next = 0;
  auto ended = [&] { return shared.cancel.load() || announced.load(); };
  while (!ended() && !deadline.Passed() && port.IsOpened()) {
    // A length that did not go out whole is sent again.
    const int length = lengths[next];
    if (port.Write(zeros.data(), length, kSocketTimeoutMs) == length) next = (next + 1) % lengths.size();
    shared.changed.Await(Now() + kPauseAfterSend, ended);
  }
  const bool cancelled = shared.cancel.load() && !announced.load();
  handler.Stop();

  if (announced) return 1;
  if (cancelled)
    SetLastError(ROLLWISE_E_CANCELLED, "the Airkiss configuration was cancelled");
  else
    SetLastError(ROLLWISE_E_TIMEOUT, "no printer announced itself on UDP port %d within %u ms", kAirkissPort,
                 timeoutMs);
  return 0;
}

}  // namespace
}  // namespace rw

int JX_Airkiss_ConfigWireless(const char *ssid, const char *password, unsigned int timeout_ms) {
  return rw::Guarded(0, [&] { return rw::Configure(ssid, password, timeout_ms); });
}

void JX_Airkiss_CancelConfig(void) {
  rw::GuardedVoid([] {
    rw::Airkiss &shared = rw::Shared();
    shared.cancel.store(true);
    shared.changed.Notify();
  });
}
