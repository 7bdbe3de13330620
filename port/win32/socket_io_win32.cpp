/*
 * Manages the Windows Sockets handle under each socket port. A WinsockSession per object starts
 * the library. CreateSocket installs a non-blocking socket under the exclusive lock, and every
 * later use goes through WithSocket, which holds the shared lock and hands over INVALID_SOCKET
 * once closing_ is set. Waits are select() calls in 20 ms slices that stop as soon as closing_ is
 * set or Wake bumps wakes_. This lets ReleaseSocket set the flag, wake the waiters and only then
 * take the exclusive lock that they drop on their way out. Closing cancels the read and stops the
 * worker before the socket is released.
 */
#include "port/win32/socket_io_win32.h"

#include <ws2tcpip.h>

#include <algorithm>

#include "base/clock.h"
#include "base/debug_channel.h"
#include "base/last_error.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

// A close is noticed within one slice of a wait.
constexpr unsigned kWaitSliceMs = 20;

}  // namespace

// Only a successful start is paired with WSACleanup. error_ keeps WSAStartup's code for
// CreateSocket to report.
WinsockSession::WinsockSession() {
  WSADATA data{};
  error_ = ::WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockSession::~WinsockSession() {
  if (error_ == 0) ::WSACleanup();
}

bool ParseIPv4(const char *text, uint32_t *address) {
  in_addr a{};
  if (text == nullptr || ::inet_pton(AF_INET, text, &a) != 1) return false;
  *address = a.s_addr;
  return true;
}

VqSocketIO_win32::~VqSocketIO_win32() {
  EndWorkerBeforeDestruction();
  ReleaseSocket();
}

void VqSocketIO_win32::EndWorkerBeforeDestruction() {
  if (!WorkerAlive()) return;
  SetReadCanceled(true);
  Wake();
  StopWorker();
}

// Any earlier socket is closed and replaced under the exclusive lock, and closing_ is cleared, so
// a port can be opened again after a close. On failure the system's code is put back as the
// thread's last error after the message is built.
bool VqSocketIO_win32::CreateSocket(int type) {
  if (session_.Error() != 0) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "Windows Sockets did not start for %s: %s", DeviceName(),
                 WindowsErrorText(static_cast<unsigned long>(session_.Error())).c_str());
    ::SetLastError(static_cast<DWORD>(session_.Error()));
    return false;
  }
  SOCKET s = ::WSASocketW(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP, nullptr, 0,
                          WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    const int error = ::WSAGetLastError();
    SetLastError(ROLLWISE_E_OPEN_FAILED, "the system refused a socket for %s: %s", DeviceName(),
                 WindowsErrorText(static_cast<unsigned long>(error)).c_str());
    ::SetLastError(static_cast<DWORD>(error));
    return false;
  }
  // The socket is made non-blocking, so send, recv and connect return at once and every wait
  // happens in WaitFor's select.
  u_long nonBlocking = 1;
  ::ioctlsocket(s, FIONBIO, &nonBlocking);
  std::unique_lock lock(lock_);
  if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  socket_ = s;
  closing_.store(false);
  return true;
}

// closing_ is set and waiters are woken before the exclusive lock is taken. A thread inside
// WithSocket may be sitting in select, and it has to leave and drop its shared lock before the
// socket can be closed here.
void VqSocketIO_win32::ReleaseSocket() {
  closing_.store(true);
  Wake();
  std::unique_lock lock(lock_);
  if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  socket_ = INVALID_SOCKET;
}

// The read is canceled and the worker stopped first, so the worker is no longer reading when the
// socket goes.
void VqSocketIO_win32::CloseSocket() {
  SetReadCanceled(true);
  Wake();
  StopWorker();
  ReleaseSocket();
}

// The wake count is taken on entry, so only a Wake after the call began ends it. A zero timeout
// waits until the socket is ready or woken. Otherwise each slice is at most 20 ms and never longer
// than what is left: 50 ms gives slices of 20, 20 and 10.
VqSocketIO_win32::Wait VqSocketIO_win32::WaitFor(SOCKET s, Direction direction, unsigned timeoutMs) {
  const unsigned wakes = wakes_.load();
  const Deadline deadline = Deadline::ZeroMeansNever(timeoutMs);
  for (;;) {
    if (closing_.load() || wakes_.load() != wakes) return Wait::Woken;
    const unsigned slice = timeoutMs == 0 ? kWaitSliceMs : std::min(kWaitSliceMs, deadline.LeftMs());
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if (direction == Direction::kReceive) FD_SET(s, &readable);
    if (direction != Direction::kReceive) FD_SET(s, &writable);
    if (direction == Direction::kConnect) FD_SET(s, &failed);  // a refused connect shows here
    timeval tv{static_cast<long>(slice / 1000), static_cast<long>((slice % 1000) * 1000)};
    const int n = ::select(0, &readable, &writable, &failed, &tv);
    // A select failure is reported as woken, so the caller stops instead of looping.
    if (n == SOCKET_ERROR) return Wait::Woken;
    if (n > 0) return Wait::Ready;
    // The deadline is checked only after an empty slice, so a socket that becomes ready still wins
    // at the deadline.
    if (deadline.Reached()) return Wait::TimedOut;
  }
}

// WSAEWOULDBLOCK and WSAEINTR mean nothing was there yet, so it waits for data within the receive
// time-out. Any other code marks the port broken.
int VqSocketIO_win32::AfterEmptyReceive(SOCKET s, int error, const char *call) {
  if (error != WSAEWOULDBLOCK && error != WSAEINTR) {
    DebugPrint("%s failed with error: %d\n", call, error);
    SetBroken(true);
    return -1;
  }
  return WaitFor(s, Direction::kReceive, ReceiveTimeout()) == Wait::Ready ? 1 : 0;
}

int VqSocketIO_win32::RefuseClosed() const {
  SetLastError(ROLLWISE_E_CLOSED, "%s is closed; nothing was written", DeviceName());
  return -1;
}

// Goes through WithSocket, so no option is set on a socket that is being closed; the result is
// false once closing has begun.
bool VqSocketIO_win32::SetOption(int level, int name, const void *value, int size) {
  return WithSocket([&](SOCKET s) {
    return s != INVALID_SOCKET && ::setsockopt(s, level, name, static_cast<const char *>(value), size) == 0;
  });
}

bool VqSocketIO_win32::Bind(const char *address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  // A null or empty address binds to any local address. Port 0 lets the system pick the local
  // port.
  const bool any = address == nullptr || *address == '\0';
  uint32_t parsed = INADDR_ANY;
  if (!any && !ParseIPv4(address, &parsed)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the local address \"%s\" is not a dotted IPv4 address", address);
    return false;
  }
  a.sin_addr.s_addr = parsed;
  // error carries the cause out of the lambda: WSAENOTSOCK when the port is closed, otherwise
  // WSAGetLastError. After the message it is restored as the thread's last error.
  int error = 0;
  bool bound = WithSocket([&](SOCKET s) {
    if (s == INVALID_SOCKET)
      error = WSAENOTSOCK;
    else if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
      error = ::WSAGetLastError();
    return error == 0;
  });
  if (!bound) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot bind the local side to %s:%d: %s", any ? "any address" : address,
                 static_cast<uint16_t>(port), WindowsErrorText(static_cast<unsigned long>(error)).c_str());
    ::SetLastError(static_cast<DWORD>(error));
  }
  return bound;
}

// Returns 0 when the port is closed or getsockname fails; otherwise the port converted from
// network order.
int VqSocketIO_win32::LocalPort() {
  return WithSocket([](SOCKET s) {
    sockaddr_in a{};
    int len = sizeof a;
    if (s == INVALID_SOCKET || ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) return 0;
    return static_cast<int>(ntohs(a.sin_port));
  });
}

bool VqSocketIO_win32::SetReuseAddress(bool on) {
  BOOL v = on ? TRUE : FALSE;
  return SetOption(SOL_SOCKET, SO_REUSEADDR, &v, sizeof v);
}

// The value is only stored, never passed to setsockopt. Recv and AfterEmptyReceive use it as their
// WaitFor limit. It is refused once the socket is closed.
bool VqSocketIO_win32::SetReceiveTimeout(unsigned ms) {
  if (WithSocket([](SOCKET s) { return s == INVALID_SOCKET; })) return false;
  recvTimeoutMs_.store(ms);
  return true;
}

bool VqSocketIO_win32::SetSendTimeout(unsigned ms) {
  if (WithSocket([](SOCKET s) { return s == INVALID_SOCKET; })) return false;
  sendTimeoutMs_.store(ms);
  return true;
}

}  // namespace rw
