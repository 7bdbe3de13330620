// Sockets on 127.0.0.1 at ports the system picks, for tests that need a
// listener, a busy port or a port nobody uses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rwtest {

// Binds `fd` to 127.0.0.1 at a free port; that port, or 0 when it failed.
inline int BindLoopback(int fd) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
    return 0;
  return ntohs(a.sin_port);
}

// A loopback port of `type` (SOCK_STREAM, SOCK_DGRAM) that nobody holds:
// bound once and let go.
inline int UnusedLoopbackPort(int type) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const int port = BindLoopback(fd);
  ::close(fd);
  return port;
}

}  // namespace rwtest
