#include "port/posix/tcp_client_io_posix.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/debug_channel.h"
#include "base/clock.h"

namespace rw {
namespace {

// Host names resolve to their first IPv4 address.
bool Resolve(const char *remote, uint32_t *address) {
  if (remote == nullptr || *remote == '\0') return false;
  if (ParseIPv4(remote, address)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(remote, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

}  // namespace

VqTcpClientIO_posix::~VqTcpClientIO_posix() { EndWorkerBeforeDestruction(); }

bool VqTcpClientIO_posix::Connect(const char *local, const char *remote, int port, unsigned timeoutMs) {
  ClearFlags();
  if (!CreateSocket(SOCK_STREAM)) return false;
  uint32_t address = 0;
  if ((local != nullptr && *local != '\0' && !Bind(local, 0)) || !Resolve(remote, &address) ||
      !ConnectSocket(address, static_cast<uint16_t>(port), timeoutMs)) {
    ReleaseSocket();
    return false;
  }
  // Printer commands are written whole; sending each at once keeps request
  // and answer exchanges (status queries) from waiting on coalescing.
  int one = 1;
  SetOption(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SetOpened(true);
  SetReadChunkSize(1024);
  StartWorker();
  return IsOpened();
}

// A non-blocking connect, so that a time-out above 0 bounds it; with 0 the
// wait lasts as long as the system keeps trying.
bool VqTcpClientIO_posix::ConnectSocket(uint32_t address, uint16_t port, unsigned timeoutMs) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  return WithSocket([&](int fd) {
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) return true;
    if (errno != EINPROGRESS) return false;
    if (WaitFor(fd, POLLOUT, timeoutMs) != Wait::Ready) return false;
    int error = 0;
    socklen_t len = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  });
}

int VqTcpClientIO_posix::Send(const uint8_t *buffer, int count) {
  if (buffer == nullptr || count <= 0) return 0;
  const Deadline deadline = Deadline::ZeroMeansNever(SendTimeout());
  return WithSocket([&](int fd) {
    if (fd < 0) return -1;
    int sent = 0;
    while (sent < count) {
      ssize_t n = ::send(fd, buffer + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<int>(n);
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        DebugPrint("VqTcpClientIO_posix socket_send: send failed with error: %d\n", errno);
        return -1;
      }
      if (deadline.Reached()) break;
      Wait w = WaitFor(fd, POLLOUT, deadline.LeftMs());
      if (w == Wait::Woken) return sent > 0 ? sent : -1;
    }
    return sent;
  });
}

int VqTcpClientIO_posix::Recv(uint8_t *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  return WithSocket([&](int fd) {
    if (fd < 0) return 0;
    for (;;) {
      ssize_t n = ::recv(fd, buffer, static_cast<size_t>(size), 0);
      if (n > 0) return static_cast<int>(n);
      if (n == 0) {
        DebugText("socket recv 0. connection closed.\r\n");
        SetReadEnded(true);
        return 0;
      }
      if (int again = AfterEmptyReceive(fd, "VqTcpClientIO_posix socket_recv: recv"); again <= 0) return again;
    }
  });
}

bool VqTcpClientIO_posix::SetKeepAlive(bool on) {
  int v = on ? 1 : 0;
  return SetOption(SOL_SOCKET, SO_KEEPALIVE, &v, sizeof v);
}

bool VqTcpClientIO_posix::SetKeepAliveValues(bool on, unsigned idleMs, unsigned intervalMs, unsigned) {
  // The system counts in whole seconds; a value below one second becomes one.
  int idle = static_cast<int>(idleMs < 1000 ? 1 : idleMs / 1000);
  int interval = static_cast<int>(intervalMs < 1000 ? 1 : intervalMs / 1000);
  return SetKeepAlive(on) && (!on || (SetOption(IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) &&
                                      SetOption(IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval)));
}

int VqTcpClientIO_posix::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  return SetSendTimeout(timeout) ? Send(buffer, count) : -1;
}

int VqTcpClientIO_posix::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  return SetReceiveTimeout(timeout) ? Recv(buffer, count) : -1;
}

// Tells the printer that no more data comes, then gives it a little over
// three seconds to close its side (the worker ends when it does) before
// cutting the connection.
void VqTcpClientIO_posix::GracefulClose() {
  bool shut = WithSocket([](int fd) { return fd >= 0 && ::shutdown(fd, SHUT_WR) == 0; });
  if (!shut) {
    DebugPrint("VqTcpClientIO_posix BaseClose: shutdown failed with error: %d\n", errno);
    return;
  }
  if (OnWorkerThread()) return;
  const Deadline deadline(kGracefulCloseWaitMs);
  while (WorkerAlive() && !deadline.Exceeded())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (WorkerAlive()) {
    DebugText("VqTcpClientIO_posix BaseClose: force closesocket\n");
    SetReadCanceled(true);
    ReleaseSocket();
  }
}

void VqTcpClientIO_posix::CloseDevice() {
  GracefulClose();
  CloseSocket();
}

}  // namespace rw
