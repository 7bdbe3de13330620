/*
 * Turns the system's interface address list into dotted IPv4 strings, in the order getifaddrs
 * returns them.
 */
#include "port/posix/host_ip_enumerator_posix.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace rw {

std::vector<std::string> VqHostIPEnumerator_posix::Entries() {
  std::vector<std::string> list;
  ifaddrs *all = nullptr;
  if (::getifaddrs(&all) == 0) {
    for (ifaddrs *i = all; i != nullptr; i = i->ifa_next) {
      // Entries without an address, entries that are not IPv4 and interfaces not flagged up are
      // all skipped.
      if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
      char text[INET_ADDRSTRLEN];
      auto *a = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
      if (inet_ntop(AF_INET, &a->sin_addr, text, sizeof text)) list.emplace_back(text);
    }
    ::freeifaddrs(all);
  }
  // This is also reached when getifaddrs fails, so the list is never empty.
  if (list.empty()) list.emplace_back("0.0.0.0");
  return list;
}

}  // namespace rw
