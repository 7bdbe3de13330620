// What the network provisioning tests share: a UDP socket standing in for
// a printer or a listener, the collector of a search's reports, and the
// virtual printer with its network services.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "rollwise.h"
#include "tests/support/vprinter_process.h"

namespace rwtest {

using Bytes = std::vector<uint8_t>;

// A UDP socket bound to host:port (port 0: any), sharing the port with
// others that allow it unless `exclusive`.
class UdpSocket {
 public:
  explicit UdpSocket(const char *host = "127.0.0.1", uint16_t port = 0, bool exclusive = false) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    if (!exclusive) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, host, &a.sin_addr);
    socklen_t length = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &length) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~UdpSocket() { ::close(fd_); }
  UdpSocket(const UdpSocket &) = delete;
  UdpSocket &operator=(const UdpSocket &) = delete;

  uint16_t Port() const { return port_; }

  // The next datagram within `ms`, with its sender; false when none came.
  bool Receive(Bytes *data, sockaddr_in *from, int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    data->resize(65536);
    socklen_t length = sizeof *from;
    const ssize_t n = ::recvfrom(fd_, data->data(), data->size(), 0, reinterpret_cast<sockaddr *>(from), &length);
    if (n < 0) return false;
    data->resize(static_cast<size_t>(n));
    return true;
  }
  void SendTo(const Bytes &data, const sockaddr_in &to) {
    ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// One report of a search: local address, MAC, address, name.
using Report = std::tuple<std::string, std::string, std::string, std::string>;

// Collects a search's reports; sets the search's cancel flag once every
// report in `enough` has come, so that a search ends as soon as it has
// shown what a test waits for.
struct Reports {
  std::mutex mutex;
  std::set<Report> seen;
  std::set<Report> enough;
  int count = 0;
  alignas(std::atomic_ref<int>::required_alignment) int cancel = 0;

  static void Collect(const char *local, const char *mac, const char *ip, const char *name, void *user) {
    auto *r = static_cast<Reports *>(user);
    std::lock_guard lock(r->mutex);
    ++r->count;
    r->seen.emplace(local, mac, ip, name);
    if (!r->enough.empty() && std::includes(r->seen.begin(), r->seen.end(), r->enough.begin(), r->enough.end()))
      std::atomic_ref<int>(r->cancel).store(1);
  }

  // Searches until `enough` came or `timeoutMs` ran out.
  void Search(unsigned timeoutMs) {
    std::atomic_ref<int>(cancel).store(0);
    JX_Port_EnumNetPrinter(timeoutMs, &cancel, &Collect, this);
  }
};

// The virtual printer with both discovery responders on their usual ports
// (which only a private network may give it) and its control port.
inline std::vector<std::string> DiscoveryArgs(const std::string &mac, const std::string &name) {
  return {"--discovery", "0.0.0.0:3289", "--str-discovery", "0.0.0.0:22222", "--mac", mac, "--name", name};
}

// The last failure reason on this thread has `code` and mentions `words`.
inline void ExpectReason(int code, const std::string &words) {
  EXPECT_EQ(rollwise_last_error(), code) << rollwise_last_error_message();
  EXPECT_NE(std::string(rollwise_last_error_message()).find(words), std::string::npos)
      << "\"" << rollwise_last_error_message() << "\" should mention \"" << words << "\"";
}

}  // namespace rwtest
