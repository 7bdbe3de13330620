// JX_Port_EnumNetPrinter: broadcasts both discovery queries from every
// local IPv4 address, a round about every 250 ms, and reports each reply
// through the caller's callback on the receive threads.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/event_count.h"
#include "base/guarded.h"
#include "base/last_error.h"
#include "codec/discovery_codec.h"
#include "netprov/udp_broadcast_handler.h"
#include "netprov/whole_second_deadline.h"
#include "port/platform_ports.h"
#include "rollwise.h"

namespace rw {
namespace {

constexpr size_t kAddressListSize = 100;
constexpr size_t kReceiveBufferSize = 4096;
constexpr unsigned kReceiveSliceMs = 50;
// A round: the queries, then a pause of 250 ms. The caller's cancel flag
// is plain memory that nothing announces, so the pause looks at it every
// 5 ms: the one wait in the library that must look rather than be woken.
constexpr auto kRoundPause = std::chrono::milliseconds(250);
constexpr auto kCancelLook = std::chrono::milliseconds(5);
// A query that cannot go out within a round is sent again in the next.
constexpr unsigned kRoundMs = 250;

unsigned SendTimeout(unsigned timeoutMs) { return std::clamp(timeoutMs, 1u, kRoundMs); }

struct Search {
  JX_NetPrinterCallback callback;
  void *user;
};

// The queries and replies of one local address: one port for each query.
struct Listener {
  explicit Listener(std::string address) : localAddress(std::move(address)) {}
  std::string localAddress;
  VqIOUdpBroadcastHandler epson{kReceiveBufferSize};
  VqIOUdpBroadcastHandler str{kReceiveBufferSize};
};

bool Cancelled(int *flag) {
  return flag != nullptr && std::atomic_ref<int>(*flag).load(std::memory_order_relaxed) != 0;
}

std::vector<std::string> LocalAddresses() {
  char list[kAddressListSize] = {};
  const int count = NewHostAddressEnumerator()->Enumerate(list, sizeof list, nullptr);
  std::vector<std::string> addresses;
  for (const char *at = list; addresses.size() < size_t(count) && *at != '\0'; at += std::strlen(at) + 1)
    addresses.emplace_back(at);
  if (addresses.empty()) addresses.emplace_back("0.0.0.0");
  return addresses;
}

void Report(const Search &search, const Listener &listener, const uint8_t *data, int size, uint32_t sender) {
  const auto reply = ParseDiscoveryReply(data, static_cast<size_t>(size));
  if (!reply || search.callback == nullptr) return;
  const auto *octets = reinterpret_cast<const uint8_t *>(&sender);
  char ip[16];
  std::snprintf(ip, sizeof ip, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
  const std::string mac = MacText(reply->mac);
  search.callback(listener.localAddress.c_str(), mac.c_str(), ip, reply->name.empty() ? ip : reply->name.c_str(),
                  search.user);
}

// Opens the handler's port from the listener's address towards `port` and
// starts its receive thread; false (with the system's reason in `why`)
// when either fails.
bool Listen(const Search &search, Listener &listener, VqIOUdpBroadcastHandler &handler, uint16_t port,
            unsigned timeoutMs, std::string *why) {
  if (!handler.Port().OpenBroadcast(listener.localAddress.c_str(), 0, "255.255.255.255", port,
                                    SendTimeout(timeoutMs), kReceiveSliceMs, why))
    return false;
  handler.SetReceiveFunction([&search, &listener](const uint8_t *data, int size, uint32_t sender, uint16_t) {
    Report(search, listener, data, size, sender);
    return true;
  });
  if (handler.Launch()) return true;
  handler.Stop();
  *why = SystemReason(EAGAIN);
  return false;
}

template <size_t N>
void Send(VqIOUdpBroadcastHandler &handler, const std::array<uint8_t, N> &query, unsigned timeoutMs) {
  // A failed send is tried again in the next round.
  if (handler.Port().IsOpened()) handler.Port().Write(query.data(), static_cast<int>(N), SendTimeout(timeoutMs));
}

int Enumerate(unsigned timeoutMs, int *cancel, const Search &search) {
  std::vector<std::unique_ptr<Listener>> listeners;
  int opened = 0;
  std::string firstWhy;
  std::string tried;
  for (const std::string &address : LocalAddresses()) {
    auto &l = *listeners.emplace_back(std::make_unique<Listener>(address));
    for (auto [handler, port] : {std::pair{&l.epson, kEpsonDiscoveryPort}, std::pair{&l.str, kStrDiscoveryPort}}) {
      std::string why;
      if (Listen(search, l, *handler, port, timeoutMs, &why))
        ++opened;
      else if (firstWhy.empty())
        firstWhy = why;
    }
    tried += (tried.empty() ? "" : ", ") + address;
  }
  if (opened == 0) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "no discovery port could be opened on %s: %s", tried.c_str(),
                 firstWhy.c_str());
    return 0;
  }

  const WholeSecondDeadline deadline(timeoutMs);
  while (!Cancelled(cancel) && !deadline.Passed()) {
    for (auto &l : listeners) {
      if (Cancelled(cancel)) break;
      Send(l->epson, EpsonQuery(), timeoutMs);
      Send(l->str, StrQuery(), timeoutMs);
    }
    const MonoTime roundEnd = Now() + kRoundPause;
    while (!Cancelled(cancel) && Now() < roundEnd) PauseUntil(std::min(roundEnd, Now() + kCancelLook));
  }
  // Every receive thread ends here, before the callback's owner may go.
  listeners.clear();
  if (Cancelled(cancel)) SetLastError(ROLLWISE_E_CANCELLED, "the search for network printers was cancelled");
  return 0;
}

}  // namespace
}  // namespace rw

int JX_Port_EnumNetPrinter(unsigned int timeout_ms, int *cancel, JX_NetPrinterCallback callback, void *private_data) {
  return rw::Guarded(0, [&] { return rw::Enumerate(timeout_ms, cancel, rw::Search{callback, private_data}); });
}
