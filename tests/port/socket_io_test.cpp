// Socket ports on loopback: connecting (and its time-out), binding, UDP
// datagrams with and without a worker, and the host address list.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "port/posix/host_ip_enumerator_posix.h"
#include "port/posix/tcp_client_io_posix.h"
#include "port/posix/udp_client_io_posix.h"
#include "tests/support/netns.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;

// A loopback socket of `type` bound to a free port (listening for TCP with
// the given backlog).
struct LoopbackSocket {
  int fd = -1;
  uint16_t port = 0;
  LoopbackSocket(int type, int backlog = 8) {
    fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    if (type == SOCK_STREAM) ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~LoopbackSocket() { ::close(fd); }
};

uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

// What a port's worker delivered to its received callback.
struct Heard {
  std::mutex m;
  std::vector<uint8_t> bytes;
  static void Collect(const uint8_t *d, int n, void *user) {
    auto *h = static_cast<Heard *>(user);
    std::lock_guard lock(h->m);
    h->bytes.insert(h->bytes.end(), d, d + n);
  }
  std::vector<uint8_t> WaitFor(size_t n) {
    const auto end = Clock::now() + 2s;
    for (;;) {
      {
        std::lock_guard lock(m);
        if (bytes.size() >= n || Clock::now() >= end) return bytes;
      }
      std::this_thread::sleep_for(1ms);
    }
  }
};

TEST(TcpClient, ConnectsSendsReceivesAndRefusesBadAddresses) {
  LoopbackSocket server(SOCK_STREAM);
  rw::VqTcpClientIO_posix tcp;
  Heard heard;
  tcp.SetReceivedCallback(&Heard::Collect, &heard);
  ASSERT_TRUE(tcp.Connect(nullptr, "127.0.0.1", server.port, 1000));
  int peer = ::accept(server.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(tcp.Write(reinterpret_cast<const uint8_t *>("hello"), 5, 1000), 5);
  char got[8] = {};
  EXPECT_EQ(::recv(peer, got, sizeof got, 0), 5);
  EXPECT_STREQ(got, "hello");
  ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
  EXPECT_EQ(heard.WaitFor(3), std::vector<uint8_t>({'a', 'b', 'c'}));
  ::close(peer);  // the worker ends on the peer's close; the port stays open
  auto start = Clock::now();
  while (!tcp.IsReadEnded() && Clock::now() - start < 2s) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(tcp.IsReadEnded());
  EXPECT_TRUE(tcp.IsOpened());
  tcp.Close();
  EXPECT_FALSE(tcp.IsOpened());
  EXPECT_EQ(tcp.Write(reinterpret_cast<const uint8_t *>("abc"), 3, 100), -1);
  EXPECT_FALSE(tcp.SetSendTimeout(10)) << "options need a live socket";

  // A local address this machine does not have, and a malformed one.
  EXPECT_FALSE(tcp.Connect("192.0.2.1", "127.0.0.1", server.port, 1000));
  EXPECT_FALSE(tcp.Connect("not-an-address", "127.0.0.1", server.port, 1000));
  // Reopening the same port object works.
  EXPECT_TRUE(tcp.Connect("127.0.0.1", "127.0.0.1", server.port, 1000));
}

TEST(TcpClient, TimeOutAboveZeroBoundsTheConnect) {
  // A listener whose queue is full drops further connection requests, so
  // a connect to it hangs without any packet leaving loopback.
  LoopbackSocket server(SOCK_STREAM, 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port);
    a.sin_addr.s_addr = Loopback();
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    fillers.push_back(fd);
  }
  std::this_thread::sleep_for(100ms);
  rw::VqTcpClientIO_posix tcp;
  auto start = Clock::now();
  EXPECT_FALSE(tcp.Connect(nullptr, "127.0.0.1", server.port, 400));
  auto took = Clock::now() - start;
  EXPECT_GE(took, 390ms);
  EXPECT_LT(took, 1500ms);
  for (int fd : fillers) ::close(fd);
}

TEST(UdpClient, ExchangesDatagramsWithAndWithoutWorker) {
  rw::VqUdpClientIO_posix a, b;
  ASSERT_TRUE(b.OpenNoWorker("127.0.0.1", 0, nullptr, 0));
  const uint16_t bPort = static_cast<uint16_t>(b.LocalPort());
  ASSERT_NE(bPort, 0);

  Heard heard;
  a.SetReceivedCallback(&Heard::Collect, &heard);
  // Empty local address and port 0: no bind until the first send.
  ASSERT_TRUE(a.Open(nullptr, 0, "127.0.0.1", bPort));
  EXPECT_EQ(a.LocalPort(), 0);
  EXPECT_EQ(a.Write(reinterpret_cast<const uint8_t *>("ping"), 4, 1000), 4);

  uint8_t buf[64];
  uint32_t from = 0;
  uint16_t fromPort = 0;
  ASSERT_TRUE(b.SetReceiveTimeout(2000));
  ASSERT_EQ(b.RecvFrom(buf, sizeof buf, &from, &fromPort), 4);
  EXPECT_EQ(std::memcmp(buf, "ping", 4), 0);
  EXPECT_EQ(from, Loopback());
  EXPECT_NE(fromPort, 0);
  EXPECT_EQ(b.SendTo(reinterpret_cast<const uint8_t *>("pong"), 4, from, fromPort), 4);

  EXPECT_EQ(heard.WaitFor(4), std::vector<uint8_t>({'p', 'o', 'n', 'g'}));
  b.SetReceiveTimeout(50);
  EXPECT_EQ(b.RecvFrom(buf, sizeof buf, nullptr, nullptr), 0) << "a quiet socket times out";

  // A port another socket holds cannot be bound; a host name is no remote.
  rw::VqUdpClientIO_posix c;
  EXPECT_FALSE(c.OpenNoWorker("127.0.0.1", bPort, nullptr, 0));
  EXPECT_FALSE(c.Open(nullptr, 0, "localhost", 5100));
  a.Close();
  b.Close();
}

TEST(UdpClient, CloseEndsABlockedReceive) {
  rw::VqUdpClientIO_posix u;
  ASSERT_TRUE(u.OpenNoWorker("127.0.0.1", 0, nullptr, 0));
  ASSERT_TRUE(u.SetReceiveTimeout(0));  // no limit
  std::atomic<int> result{99};
  std::thread reader([&] {
    uint8_t b[8];
    result = u.RecvFrom(b, sizeof b, nullptr, nullptr);
  });
  std::this_thread::sleep_for(100ms);
  auto start = Clock::now();
  u.Close();
  reader.join();
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_EQ(result.load(), 0);
}

TEST(HostIPEnumerator, ListsLoopbackOnlyInAPrivateNetwork) {
  if (!rwtest::RunInPrivateNetwork()) return;
  rw::VqHostIPEnumerator_posix e;
  int needed = -1;
  EXPECT_EQ(e.Enumerate(nullptr, 0, &needed), 0);
  EXPECT_EQ(needed, 9 + 2);
  char buf[32];
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(e.Enumerate(buf, 11, nullptr), 1);
  EXPECT_STREQ(buf, "127.0.0.1");
  EXPECT_EQ(buf[10], '\0') << "the list ends with an empty text";
  EXPECT_EQ(e.Enumerate(buf, 10, nullptr), 0) << "no room for the final terminator";
  EXPECT_EQ(buf[0], '\0');
  uint16_t wide[16];
  EXPECT_EQ(e.EnumerateW(wide, sizeof wide, &needed), 1);
  EXPECT_EQ(needed, 2 * 9 + 4);
  EXPECT_EQ(wide[0], '1');
  EXPECT_EQ(wide[9], 0);
  EXPECT_EQ(wide[10], 0);
}

}  // namespace
