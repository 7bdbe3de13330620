// The UDP handle the maintenance protocol opens: every write is one
// datagram to the remote, every datagram from anyone enters the receive
// path; no open events and no automatic close.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "rollwise.h"
#include "sdk/network_open.h"
#include "sdk/registry.h"

namespace {

// Counts both opened and open-failed events; the UDP open is expected to fire neither.
std::atomic<int> g_openEvents{0};
void CountOpen(JX_HANDLE, const char *, void *) { ++g_openEvents; }

struct UdpPeer {
  int fd;
  uint16_t port;
  // Binds a loopback datagram socket to port 0 so the system picks a free port, which getsockname
  // reads back. The 2-second receive time-out keeps recv from blocking for ever.
  UdpPeer() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    timeval t{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  ~UdpPeer() { ::close(fd); }
};

TEST(UdpHandle, WritesAreDatagramsAndRepliesReachTheRing) {
  JX_Port_AddOnPortOpenedEvent(CountOpen, nullptr);
  JX_Port_AddOnPortOpenFailedEvent(CountOpen, nullptr);
  UdpPeer printer;
  // The arguments are local address, local port 0, remote address and remote port.
  JX_HANDLE h = rw::OpenUdpHandle("127.0.0.1", 0, "127.0.0.1", printer.port);
  ASSERT_NE(h, nullptr);
  {
    rw::HandleRef ref(h);
    EXPECT_EQ(ref->kind, 16);
    EXPECT_EQ(ref->params.udpAddress, "127.0.0.1");
    EXPECT_EQ(ref->params.udpPort, printer.port);
    // The packet framing on this handle checks neither headers nor data.
    EXPECT_FALSE(ref->packets.ChecksHeader() || ref->packets.ChecksData()) << "datagrams carry their own checksum";
  }
  EXPECT_EQ(JX_Port_IsConnectionValid(h), 1) << "no status push on UDP";

  ASSERT_EQ(JX_Port_Write(h, "one", 3, 1000), 3);
  ASSERT_EQ(JX_Port_Write(h, "two!", 4, 1000), 4);
  char got[16];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  // recvfrom stores the handle's source address in `from`, which is where the replies below are
  // sent.
  ASSERT_EQ(::recvfrom(printer.fd, got, sizeof got, 0, reinterpret_cast<sockaddr *>(&from), &len), 3);
  // The second write arrives as its own 4-byte datagram, not joined to the first.
  ASSERT_EQ(::recv(printer.fd, got, sizeof got, 0), 4) << "one datagram per write";

  // Replies from the printer and from a stranger both arrive.
  ASSERT_EQ(::sendto(printer.fd, "abc", 3, 0, reinterpret_cast<sockaddr *>(&from), len), 3);
  UdpPeer stranger;
  // A datagram from a socket the handle never wrote to is accepted as well.
  ASSERT_EQ(::sendto(stranger.fd, "de", 2, 0, reinterpret_cast<sockaddr *>(&from), len), 2);
  char in[8] = {};
  // The ring joins "abc" and "de" in arrival order. `in` is zeroed with 3 bytes to spare, so the 5
  // bytes read as a string.
  EXPECT_EQ(JX_Port_Read(h, in, 5, 2000), 5);
  EXPECT_STREQ(in, "abcde");

  EXPECT_EQ(JX_Port_Close(h), 1);
  // A host name or a null remote address makes the open fail with nullptr.
  EXPECT_EQ(rw::OpenUdpHandle(nullptr, 0, "localhost", 5100), nullptr) << "dotted addresses only";
  EXPECT_EQ(rw::OpenUdpHandle(nullptr, 0, nullptr, 5100), nullptr);
  // Waits so that an open event fired on another thread would be counted before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(g_openEvents.load(), 0);
  JX_Port_RemoveOnPortOpenedEvent(CountOpen);
  JX_Port_RemoveOnPortOpenFailedEvent(CountOpen);
}

}  // namespace
