/*
 * TCP client transport for network printers. Connect resolves the address, optionally binds a
 * local address, connects with a bounded non-blocking wait, sets TCP_NODELAY, then marks the port
 * opened and starts the reading worker. Send and Recv loop over the non-blocking socket, polling
 * between attempts and turning errno values into the library's error codes. Closing first shuts
 * the write side and waits for the printer to end the connection, then finishes with the shared
 * CloseSocket.
 */
#include "port/posix/tcp_client_io_posix.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <thread>

#include "base/clock.h"
#include "base/debug_channel.h"
#include "base/last_error.h"

namespace rw {
namespace {

// Host names resolve to their first IPv4 address: 0, or the resolver's
// error code (EAI_*).
int Resolve(const char *remote, uint32_t *address) {
  // A dotted address skips the resolver. For a name, only the first IPv4 result is used, so a name
  // with several addresses tries just one.
  if (ParseIPv4(remote, address)) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (int error = ::getaddrinfo(remote, nullptr, &hints, &found); error != 0) return error;
  // Guards against a resolver that reports success but returns an empty list.
  if (found == nullptr) return EAI_NONAME;
  *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return 0;
}

// EAI_SYSTEM means the detail is in errno, which gai_strerror does not describe.
const char *ResolverReason(int error) { return error == EAI_SYSTEM ? SystemReason(errno) : ::gai_strerror(error); }

}  // namespace

VqTcpClientIO_posix::~VqTcpClientIO_posix() { EndWorkerBeforeDestruction(); }

bool VqTcpClientIO_posix::Connect(const char *local, const char *remote, int port, unsigned timeoutMs) {
  ClearFlags();
  // drained_ is reset so the first Recv on the new connection calls recv without polling first.
  drained_ = false;
  if (remote == nullptr || *remote == '\0') {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the printer address is %s", remote ? "empty" : "null");
    return false;
  }
  // The host is cut at 120 characters in the name that every later message uses.
  SetDeviceName("the printer at %.120s:%d", remote, static_cast<uint16_t>(port));
  if (!CreateSocket(SOCK_STREAM)) return false;
  uint32_t address = 0;
  bool connected = false;
  // A failed Bind has already set the last error, so resolving is skipped and the code falls to
  // the release below. Port 0 lets the system choose the local port.
  if (local == nullptr || *local == '\0' || Bind(local, 0)) {
    if (int error = Resolve(remote, &address); error != 0)
      SetLastError(ROLLWISE_E_NAME_NOT_RESOLVED, "the printer name \"%s\" was not resolved: %s", remote,
                   ResolverReason(error));
    else
      connected = ConnectSocket(address, static_cast<uint16_t>(port), timeoutMs);
  }
  // Every failure after CreateSocket releases the socket here, so a failed Connect leaves no
  // socket open.
  if (!connected) {
    ReleaseSocket();
    return false;
  }
  // Printer commands are written whole; sending each at once keeps request
  // and answer exchanges (status queries) from waiting on coalescing.
  int one = 1;
  // A failure to set the option is ignored; the connection is still used.
  SetOption(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SetOpened(true);
  SetReadChunkSize(1024);
  // The worker starts only after the socket, the opened flag and the chunk size are in place. The
  // return reports whether the port is still open after starting it.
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
  // -1 is never an errno value, so it tells this wait's own time-out apart from the system's
  // ETIMEDOUT.
  constexpr int kOwnTimeOut = -1;
  int error = WithSocket([&](int fd) {
    if (fd < 0) return EBADF;
    // A non-blocking connect can still finish at once, for example to a local address.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    switch (WaitFor(fd, POLLOUT, timeoutMs)) {
      case Wait::Ready: break;
      case Wait::TimedOut: return kOwnTimeOut;
      // A wake caused by a close is reported as EINTR and lands in the generic cannot-connect
      // message.
      case Wait::Woken: return EINTR;
    }
    int result = 0;
    socklen_t len = sizeof result;
    // Writability alone does not mean success: SO_ERROR holds the outcome of the connect, 0 when
    // it succeeded.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &len) == 0 ? result : errno;
  });
  switch (error) {
    case 0: return true;
    case ECONNREFUSED:
      SetLastError(ROLLWISE_E_REFUSED, "%s refused the connection: nothing listens on that port", DeviceName());
      break;
    case EHOSTUNREACH:
    case ENETUNREACH:
      SetLastError(ROLLWISE_E_UNREACHABLE, "%s is unreachable: %s", DeviceName(), SystemReason(error));
      break;
    // For example, a 2000 ms time-out with no answer gives "did not answer within the connect
    // time-out of 2000 ms".
    case kOwnTimeOut:
      SetLastError(ROLLWISE_E_UNREACHABLE, "%s did not answer within the connect time-out of %u ms", DeviceName(),
                   timeoutMs);
      break;
    case ETIMEDOUT:
      SetLastError(ROLLWISE_E_UNREACHABLE, "%s did not answer before the system's connect time-out ran out: %s",
                   DeviceName(), SystemReason(error));
      break;
    default:
      SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot connect to %s: %s", DeviceName(), SystemReason(error));
      break;
  }
  return false;
}

int VqTcpClientIO_posix::Send(const uint8_t *buffer, int count) {
  if (buffer == nullptr || count <= 0) return 0;
  // A SendTimeout of 0 makes a deadline that is never reached, so the loop waits until every byte
  // is sent or the socket fails.
  const Deadline deadline = Deadline::ZeroMeansNever(SendTimeout());
  int error = 0;
  int sent = WithSocket([&](int fd) {
    if (fd < 0) {
      error = EBADF;
      return -1;
    }
    int sent = 0;
    while (sent < count) {
      // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that would end
      // the process.
      ssize_t n = ::send(fd, buffer + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<int>(n);
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        error = errno;
        DebugPrint("VqTcpClientIO_posix socket_send: send failed with error: %d\n", errno);
        return -1;
      }
      // When the deadline passes, the loop stops and returns the partial count with no error set.
      // For example, 600 of 1000 bytes sent returns 600.
      if (deadline.Reached()) break;
      Wait w = WaitFor(fd, POLLOUT, deadline.LeftMs());
      // A close during the wait returns what was sent so far, or -1 when nothing was, and is
      // reported below as closed.
      if (w == Wait::Woken) {
        error = EBADF;
        return sent > 0 ? sent : -1;
      }
    }
    return sent;
  });
  // std::max keeps -1 from showing up as a byte count in the message.
  if (error == EBADF)
    SetLastError(ROLLWISE_E_CLOSED, "%s was closed while %d of %d bytes were sent", DeviceName(), std::max(sent, 0),
                 count);
  else if (error == EPIPE || error == ECONNRESET)
    SetLastError(ROLLWISE_E_CLOSED, "%s closed the connection: %s", DeviceName(), SystemReason(error));
  else if (error != 0)
    SetLastError(ROLLWISE_E_IO, "sending to %s failed: %s", DeviceName(), SystemReason(error));
  return sent;
}

int VqTcpClientIO_posix::Recv(uint8_t *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  return WithSocket([&](int fd) {
    if (fd < 0) return 0;
    // After a short read the socket was emptied, so it first waits for input up to the receive
    // time-out. Nothing arriving returns 0.
    if (drained_ && WaitFor(fd, POLLIN, ReceiveTimeout()) != Wait::Ready) return 0;
    for (;;) {
      ssize_t n = ::recv(fd, buffer, static_cast<size_t>(size), 0);
      if (n > 0) {
        // A read that fills the whole buffer may leave more waiting, so the next call skips the
        // poll. For example, 1024 bytes into a buffer of 1024 keeps drained_ false.
        drained_ = n < size;
        return static_cast<int>(n);
      }
      // A zero-byte recv is the peer's orderly close, and the read side is marked ended.
      if (n == 0) {
        DebugText("socket recv 0. connection closed.\r\n");
        SetReadEnded(true);
        return 0;
      }
      // 1 loops back to recv; 0 (timed out or closing) and -1 (broken) are returned to the caller.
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
  // The idle and interval values are set only when turning keep-alive on; turning it off skips
  // them. The last argument is not used.
  return SetKeepAlive(on) && (!on || (SetOption(IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) &&
                                      SetOption(IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval)));
}

int VqTcpClientIO_posix::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  // The time-out setter fails only for a released socket, so nothing is sent and the closed reason
  // is set.
  return SetSendTimeout(timeout) ? Send(buffer, count) : RefuseClosed();
}

int VqTcpClientIO_posix::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  // Unlike the write path, a released socket just yields -1 here without setting a reason.
  return SetReceiveTimeout(timeout) ? Recv(buffer, count) : -1;
}

// Tells the printer that no more data comes, then gives it a little over
// three seconds to close its side (the worker ends when it does) before
// cutting the connection.
void VqTcpClientIO_posix::GracefulClose() {
  // When CloseAtOnce holds, the graceful phase is skipped and CloseDevice goes straight to
  // CloseSocket.
  if (CloseAtOnce()) return;
  bool shut = WithSocket([](int fd) { return fd >= 0 && ::shutdown(fd, SHUT_WR) == 0; });
  if (!shut) {
    DebugPrint("VqTcpClientIO_posix BaseClose: shutdown failed with error: %d\n", errno);
    return;
  }
  // On the worker thread it cannot wait for its own end, so it returns with only the write side
  // shut.
  if (OnWorkerThread()) return;
  // If the worker has not ended by the deadline, reads are canceled and the socket is released to
  // break its wait.
  if (!AwaitWorkerEnd(Deadline(kGracefulCloseWaitMs).ExceededAt())) {
    DebugText("VqTcpClientIO_posix BaseClose: force closesocket\n");
    SetReadCanceled(true);
    ReleaseSocket();
  }
}

// The graceful phase comes first, then the shared close that cancels reads, stops the worker and
// releases the socket.
void VqTcpClientIO_posix::CloseDevice() {
  GracefulClose();
  CloseSocket();
}

}  // namespace rw
