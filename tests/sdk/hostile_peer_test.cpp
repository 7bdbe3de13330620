// A peer that sends garbage never stalls or breaks a TCP handle: the ring
// keeps what fits, the received event sees every byte, writes still work.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "rollwise.h"

namespace {

using namespace std::chrono;

// Counts the bytes delivered to the received callbacks across all handles; reset before each case.
std::atomic<size_t> g_received{0};
void CountReceived(JX_HANDLE, const unsigned char *, int n, void *) { g_received += static_cast<size_t>(n); }

// Accepts one connection, sends `data`, then reads until the client closes.
class GarbagePeer {
 public:
  // Binding to port 0 lets the kernel choose a port, which getsockname then reads back.
  explicit GarbagePeer(std::vector<uint8_t> data) : data_(std::move(data)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The peer thread accepts one client, sends all of data_, then drains until the client closes.
    thread_ = std::thread([this] {
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      // send may write only part of the data, so the loop resumes at the offset; MSG_NOSIGNAL
      // turns a write to a closed client into an error instead of SIGPIPE.
      for (size_t at = 0; at < data_.size();) {
        ssize_t n = ::send(fd, data_.data() + at, data_.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      char sink[4096];
      // Draining keeps the handle's writes flowing and holds the connection open until the client
      // closes it.
      while (::recv(fd, sink, sizeof sink, 0) > 0) {
      }
      ::close(fd);
    });
  }
  ~GarbagePeer() {
    ::shutdown(listen_, SHUT_RDWR);
    // The shutdown comes first so that a thread still blocked in accept can return before the
    // join.
    thread_.join();
    ::close(listen_);
  }
  int Port() const { return port_; }

 private:
  std::vector<uint8_t> data_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Builds n bytes by calling next with each index.
std::vector<uint8_t> Pattern(size_t n, uint8_t (*next)(size_t i)) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = next(i);
  return v;
}

TEST(HostilePeer, NeverStallsOrBreaksTheHandle) {
  // The fixed seed gives the same 4 MiB every run.
  std::mt19937 rng(7);
  std::vector<uint8_t> random(4 << 20);
  for (auto &b : random) b = static_cast<uint8_t>(rng());
  struct Case {
    const char *name;
    std::vector<uint8_t> data;
    int ringHolds;  // -1: anything up to the ring's size
  };
  // The first three cases send more than 16383 bytes, and the ring is expected to hold exactly
  // 16383 of them; in "half packets" every fourth byte is 0x53 and the rest are the low byte of
  // their index.
  const Case cases[] = {
      {"20000 ordinary bytes the moment the connection stands, no reader", std::vector<uint8_t>(20000, 0x41), 16383},
      {"endless 53", std::vector<uint8_t>(1 << 20, 0x53), 16383},
      {"half packets", Pattern(300000, [](size_t i) { return static_cast<uint8_t>(i % 4 == 0 ? 0x53 : i); }), 16383},
      {"4 MiB of random bytes", random, -1},
  };
  // One subscription serves all cases; g_received is reset per case instead.
  JX_Port_AddOnPortReceivedEvent(CountReceived, nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_received = 0;
    GarbagePeer peer(c.data);
    JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", peer.Port(), 2000, 0);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    // Up to ten seconds for every byte the peer sent to reach the received callback.
    auto start = steady_clock::now();
    while (g_received < c.data.size() && steady_clock::now() - start < 10s) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(g_received.load(), c.data.size());
    // Whatever arrived, the ring never reports more than 16383 bytes held.
    const int held = JX_Port_Available(h);
    if (c.ringHolds >= 0)
      EXPECT_EQ(held, c.ringHolds);
    else
      EXPECT_LE(held, 16383);
    const uint8_t hello[] = {0x1B, 0x40};
    // After the flood a two-byte write must still go through in full.
    EXPECT_EQ(JX_Port_Write(h, hello, 2, 1000), 2);
    EXPECT_EQ(JX_Port_IsOpened(h), 1);
    auto closing = steady_clock::now();
    EXPECT_EQ(JX_Port_Close(h), 1);
    // Close must finish within a second because the peer drains and closes its side.
    EXPECT_LT(steady_clock::now() - closing, 1s);
  }
  JX_Port_RemoveOnPortReceivedEvent(CountReceived);
}

}  // namespace
