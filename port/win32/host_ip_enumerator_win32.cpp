// The host's IPv4 addresses from GetAdaptersAddresses: every unicast
// address of every adapter that is up, loopback included; "0.0.0.0" alone
// when there is none.
#include <winsock2.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <memory>

#include "port/win32/enumerators_win32.h"

namespace rw {

std::vector<std::string> VqHostIPEnumerator_win32::Entries() {
  std::vector<std::string> addresses;
  // The buffer starts at 16 KiB. On ERROR_BUFFER_OVERFLOW the call writes the size it needs into
  // size, so the next pass allocates that much. There are at most three tries, because the adapter
  // list can grow between calls.
  ULONG size = 16 * 1024;
  std::unique_ptr<char[]> storage;
  ULONG r = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && r == ERROR_BUFFER_OVERFLOW; ++attempt) {
    storage = std::make_unique<char[]>(size);
    r = ::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                               nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES *>(storage.get()), &size);
  }
  // Any other result, including a third overflow, adds nothing here.
  if (r == NO_ERROR) {
    for (auto *a = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(storage.get()); a != nullptr; a = a->Next) {
      if (a->OperStatus != IfOperStatusUp) continue;
      for (auto *u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
        // Only IPv4 entries that carry an address are formatted. A failed inet_ntop drops just
        // that entry.
        if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(u->Address.lpSockaddr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) addresses.emplace_back(text);
      }
    }
  }
  // The caller always gets at least one entry: when no adapter is up or the query failed, the list
  // is the single any-address.
  if (addresses.empty()) addresses.emplace_back("0.0.0.0");
  return addresses;
}

}  // namespace rw
