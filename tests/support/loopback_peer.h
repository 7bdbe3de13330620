// A printer stand-in on 127.0.0.1 for tests that open many TCP handles:
// it takes connections one after another, greets each with some bytes or
// resets it at once, then reads until the host closes and closes too, so
// the host's graceful close ends at once.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/loopback_socket.h"

namespace rwtest {

class LoopbackPeer {
 public:
  enum class OnAccept { Greet, Reset };

  explicit LoopbackPeer(OnAccept mode = OnAccept::Greet, std::string greeting = {})
      : mode_(mode), greeting_(std::move(greeting)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    const int port = BindLoopback(listener_);
    if (port != 0 && ::listen(listener_, 16) == 0) port_ = port;
    server_ = std::thread([this] { Serve(); });
  }
  ~LoopbackPeer() {
    uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    server_.join();
    ::close(listener_);
    ::close(stop_);
  }
  LoopbackPeer(const LoopbackPeer &) = delete;
  LoopbackPeer &operator=(const LoopbackPeer &) = delete;

  int Port() const { return port_; }
  int Accepted() const { return accepted_.load(); }

 private:
  // Waits for `fd` to be readable; false once the peer is being stopped.
  bool WaitReadable(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
    return ::poll(p, 2, -1) > 0 && !(p[1].revents & POLLIN);
  }

  void Serve() {
    while (WaitReadable(listener_)) {
      int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++accepted_;
      if (mode_ == OnAccept::Reset) {
        linger abort{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      } else {
        (void)!::send(c, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
        char sink[4096];
        while (WaitReadable(c) && ::read(c, sink, sizeof sink) > 0) {
        }
      }
      ::close(c);
    }
  }

  OnAccept mode_;
  std::string greeting_;
  int listener_ = -1, stop_ = -1, port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread server_;
};

}  // namespace rwtest
