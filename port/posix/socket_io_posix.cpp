/*
 * Implements the socket lifecycle of the socket transports on top of a WakeableDescriptor.
 * CreateSocket readies the wake-up descriptor and adopts a non-blocking socket. Bind, the option
 * setters and the queries run inside WithSocket, so the descriptor cannot be released during the
 * call. CloseSocket cancels reads, wakes any poll, stops the worker and only then releases the
 * socket. Time-outs are stored in atomics for the transports' own poll loops instead of being set
 * as socket options.
 */
#include "port/posix/socket_io_posix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/debug_channel.h"
#include "base/last_error.h"

namespace rw {

bool ParseIPv4(const char *text, uint32_t *address) {
  in_addr a{};
  if (text == nullptr || inet_pton(AF_INET, text, &a) != 1) return false;
  *address = a.s_addr;
  return true;
}

VqSocketIO_posix::~VqSocketIO_posix() { EndWorkerBeforeDestruction(); }

// Reads are canceled before the wake, so a worker woken from its poll has no reason to wait again.
// A port whose worker is not alive needs none of this.
void VqSocketIO_posix::EndWorkerBeforeDestruction() {
  if (!WorkerAlive()) return;
  SetReadCanceled(true);
  socket_.Wake();
  StopWorker();
}

// The wake-up descriptor is readied first, so its failure leaves no socket behind. Both failures
// set the last error with the device name.
bool VqSocketIO_posix::CreateSocket(int type) {
  if (!socket_.PrepareWake()) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "the system refused a wake-up descriptor for %s: %s", DeviceName(),
                 SystemReason(errno));
    return false;
  }
  // The flags are set at creation: a blocking socket would defeat the poll-based waits, and
  // without close-on-exec the descriptor would pass to child programs.
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "the system refused a socket for %s: %s", DeviceName(), SystemReason(errno));
    return false;
  }
  socket_.Adopt(fd);
  return true;
}

void VqSocketIO_posix::ReleaseSocket() {
  socket_.BeginClose();
  socket_.Release();
}

void VqSocketIO_posix::CloseSocket() {
  SetReadCanceled(true);
  socket_.Wake();
  StopWorker();
  ReleaseSocket();
}

VqSocketIO_posix::Wait VqSocketIO_posix::WaitFor(int fd, short events, unsigned timeoutMs) {
  // A timeout of 0 maps to poll's -1, meaning no limit. Values above INT_MAX are clamped, so
  // 0xFFFFFFFF ms becomes 2147483647 ms instead of turning negative.
  return socket_.Poll(fd, events, timeoutMs == 0 ? -1 : static_cast<int>(timeoutMs > 0x7FFFFFFFu ? 0x7FFFFFFF : timeoutMs));
}

// Any errno other than would-block or interrupt marks the port broken. Otherwise it polls for
// input for up to the receive time-out, which stays 0 (no limit) until SetReceiveTimeout stores
// one.
int VqSocketIO_posix::AfterEmptyReceive(int fd, const char *call) {
  if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    DebugPrint("%s failed with error: %d\n", call, errno);
    SetBroken(true);
    return -1;
  }
  return WaitFor(fd, POLLIN, ReceiveTimeout()) == Wait::Ready ? 1 : 0;
}

int VqSocketIO_posix::RefuseClosed() const {
  SetLastError(ROLLWISE_E_CLOSED, "%s is closed; nothing was written", DeviceName());
  return -1;
}

bool VqSocketIO_posix::SetOption(int level, int name, const void *value, unsigned size) {
  // A released or closing socket reaches the lambda as -1 and yields false without calling
  // setsockopt.
  return WithSocket([&](int fd) { return fd >= 0 && ::setsockopt(fd, level, name, value, size) == 0; });
}

bool VqSocketIO_posix::Bind(const char *address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool any = address == nullptr || *address == '\0';
  // A null or empty address leaves sin_addr zeroed, which is the any-address bind. Any other text
  // must be dotted IPv4; host names are refused.
  if (!any && !ParseIPv4(address, &a.sin_addr.s_addr)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the local address \"%s\" is not a dotted IPv4 address", address);
    return false;
  }
  int error = 0;
  bool bound = WithSocket([&](int fd) {
    // errno is captured inside the lambda, before another call can change it. A released socket
    // reports EBADF.
    error = fd < 0 ? EBADF : ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 ? 0 : errno;
    return error == 0;
  });
  // The port is printed cast to uint16_t, as it was stored in sin_port, so 70000 appears as 4464.
  if (!bound)
    SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot bind the local side to %s:%d: %s", any ? "any address" : address,
                 static_cast<uint16_t>(port), SystemReason(error));
  return bound;
}

// 0 stands both for an unbound socket and for a released one, since getsockname on an unbound IPv4
// socket reports port 0.
int VqSocketIO_posix::LocalPort() {
  return WithSocket([](int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) return 0;
    return static_cast<int>(ntohs(a.sin_port));
  });
}

bool VqSocketIO_posix::SetReuseAddress(bool on) {
  int v = on ? 1 : 0;
  return SetOption(SOL_SOCKET, SO_REUSEADDR, &v, sizeof v);
}

// The socket is non-blocking, so the time-outs are kept here for the poll
// loops; setting them still needs a live socket, as callers rely on.
bool VqSocketIO_posix::SetReceiveTimeout(unsigned ms) {
  // The lambda is true only for a released socket, and that makes the setter fail without storing
  // anything.
  if (WithSocket([](int fd) { return fd < 0; })) return false;
  recvTimeoutMs_.store(ms);
  return true;
}

bool VqSocketIO_posix::SetSendTimeout(unsigned ms) {
  if (WithSocket([](int fd) { return fd < 0; })) return false;
  sendTimeoutMs_.store(ms);
  return true;
}

}  // namespace rw
