/*
 * Connects to a printer over TCP and moves bytes on the socket base's non-blocking socket. Connect
 * resolves the name, binds an optional local address, connects with WaitFor bounding the time,
 * turns off coalescing and starts the worker with 1024-byte reads. WriteDevice and ReadDevice
 * store their time-out and call Send and Recv, which loop on send or recv and wait in slices
 * between tries. Failures are sorted into the library's error codes with a readable message, and
 * the Windows code is left as the thread's last error. Closing shuts down the sending side, gives
 * the worker a bounded time to end, and then closes the socket.
 */
#include "port/win32/tcp_client_io_win32.h"

#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "base/clock.h"
#include "base/debug_channel.h"
#include "base/last_error.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

std::string SocketReason(int error) { return WindowsErrorText(static_cast<unsigned long>(error)); }

// Host names resolve to their first IPv4 address: 0, or the resolver's
// error code.
int Resolve(const char *remote, uint32_t *address) {
  // Dotted text skips the resolver. For a name with several addresses, only the first entry
  // returned is used.
  if (ParseIPv4(remote, address)) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (int error = ::getaddrinfo(remote, nullptr, &hints, &found); error != 0) return error;
  if (found == nullptr) return WSAHOST_NOT_FOUND;
  *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return 0;
}

}  // namespace

// The worker is ended here, before the socket base is destroyed, so no worker thread is still
// running while this object's parts go away.
VqTcpClientIO_win32::~VqTcpClientIO_win32() { EndWorkerBeforeDestruction(); }

bool VqTcpClientIO_win32::Connect(const char *local, const char *remote, int port, unsigned timeoutMs) {
  ClearFlags();
  // drained_ is reset, so the first Recv after a connect reads at once instead of waiting first.
  drained_ = false;
  if (remote == nullptr || *remote == '\0') {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the printer address is %s", remote ? "empty" : "null");
    return false;
  }
  SetDeviceName("the printer at %.120s:%d", remote, static_cast<uint16_t>(port));
  if (!CreateSocket(SOCK_STREAM)) return false;
  uint32_t address = 0;
  bool connected = false;
  // With a local address, the socket is bound to it on port 0, a port the system chooses. A failed
  // bind skips the connect and keeps Bind's error.
  if (local == nullptr || *local == '\0' || Bind(local, 0)) {
    if (int error = Resolve(remote, &address); error != 0)
      SetLastError(ROLLWISE_E_NAME_NOT_RESOLVED, "the printer name \"%s\" was not resolved: %s", remote,
                   SocketReason(error).c_str());
    else
      connected = ConnectSocket(address, static_cast<uint16_t>(port), timeoutMs);
  }
  if (!connected) {
    // Every failure path releases the socket, so a failed Connect leaves the port closed and ready
    // for another try.
    ReleaseSocket();
    return false;
  }
  // Printer commands are written whole; sending each at once keeps request
  // and answer exchanges (status queries) from waiting on coalescing.
  BOOL one = TRUE;
  SetOption(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SetOpened(true);
  SetReadChunkSize(1024);
  StartWorker();
  return IsOpened();
}

bool VqTcpClientIO_win32::ConnectSocket(uint32_t address, uint16_t port, unsigned timeoutMs) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  // -1 is not a Winsock code, so it separates the wait's own time-out from the system's
  // WSAETIMEDOUT, and it is never stored as the thread's last error.
  constexpr int kOwnTimeOut = -1;
  int error = WithSocket([&](SOCKET s) {
    if (s == INVALID_SOCKET) return WSAENOTSOCK;
    // A non-blocking connect normally fails with WSAEWOULDBLOCK and completes in the background. A
    // writable socket means it finished, and the failed set shows a refusal. SO_ERROR then gives
    // the outcome, 0 meaning connected.
    if (::connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) return 0;
    if (int e = ::WSAGetLastError(); e != WSAEWOULDBLOCK) return e;
    switch (WaitFor(s, Direction::kConnect, timeoutMs)) {
      case Wait::Ready: break;
      case Wait::TimedOut: return kOwnTimeOut;
      // A Wake or a close during the connect is reported as WSAEINTR.
      case Wait::Woken: return WSAEINTR;
    }
    int result = 0;
    int len = sizeof result;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&result), &len) != 0)
      return ::WSAGetLastError();
    return result;
  });
  // Refused, unreachable and timed-out connects get their own library codes; anything else is a
  // general open failure.
  switch (error) {
    case 0: return true;
    case WSAECONNREFUSED:
      SetLastError(ROLLWISE_E_REFUSED, "%s refused the connection: nothing listens on that port (%s)", DeviceName(),
                   SocketReason(error).c_str());
      break;
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
      SetLastError(ROLLWISE_E_UNREACHABLE, "%s is unreachable: %s", DeviceName(), SocketReason(error).c_str());
      break;
    case kOwnTimeOut:
      SetLastError(ROLLWISE_E_UNREACHABLE, "%s did not answer within the connect time-out of %u ms", DeviceName(),
                   timeoutMs);
      break;
    case WSAETIMEDOUT:
      SetLastError(ROLLWISE_E_UNREACHABLE, "%s did not answer before the system's connect time-out ran out: %s",
                   DeviceName(), SocketReason(error).c_str());
      break;
    default:
      SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot connect to %s: %s", DeviceName(), SocketReason(error).c_str());
      break;
  }
  if (error != kOwnTimeOut) ::SetLastError(static_cast<DWORD>(error));
  return false;
}

// Sends until all count bytes are gone or the send time-out ends, waiting to become writable
// between partial sends; a zero time-out never ends. It returns the bytes sent, which can be fewer
// than count after a time-out. A hard send error returns -1 even after partial sends.
int VqTcpClientIO_win32::Send(const uint8_t *buffer, int count) {
  if (buffer == nullptr || count <= 0) return 0;
  const Deadline deadline = Deadline::ZeroMeansNever(SendTimeout());
  // -2 is not a Winsock code and marks a closed or closing port, so only positive codes reach
  // SetLastError. For example, a close after 60 of 100 bytes returns 60, with the message "closed
  // while 60 of 100 bytes were sent".
  constexpr int kClosed = -2;
  int error = 0;
  int sent = WithSocket([&](SOCKET s) {
    if (s == INVALID_SOCKET) {
      error = kClosed;
      return -1;
    }
    int sent = 0;
    while (sent < count) {
      const int n = ::send(s, reinterpret_cast<const char *>(buffer) + sent, count - sent, 0);
      if (n > 0) {
        sent += n;
        continue;
      }
      if (int e = ::WSAGetLastError(); e != WSAEWOULDBLOCK && e != WSAEINTR) {
        error = e;
        DebugPrint("VqTcpClientIO_win32 socket_send: send failed with error: %d\n", e);
        return -1;
      }
      // The deadline is checked before waiting, so a reached deadline returns the count so far
      // rather than starting another slice.
      if (deadline.Reached()) break;
      if (WaitFor(s, Direction::kSend, deadline.LeftMs()) == Wait::Woken) {
        error = kClosed;
        return sent > 0 ? sent : -1;
      }
    }
    return sent;
  });
  if (error == kClosed)
    SetLastError(ROLLWISE_E_CLOSED, "%s was closed while %d of %d bytes were sent", DeviceName(), std::max(sent, 0),
                 count);
  else if (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN)
    SetLastError(ROLLWISE_E_CLOSED, "%s closed the connection: %s", DeviceName(), SocketReason(error).c_str());
  else if (error != 0)
    SetLastError(ROLLWISE_E_IO, "sending to %s failed: %s", DeviceName(), SocketReason(error).c_str());
  if (error > 0) ::SetLastError(static_cast<DWORD>(error));
  return sent;
}

// drained_ is set when recv filled less than the buffer, meaning the queued data was used up. The
// next call then waits up to the receive time-out before calling recv; after a full buffer it
// reads at once, since more may be queued. With size 1024, a read of 300 sets drained_ and a read
// of 1024 clears it.
int VqTcpClientIO_win32::Recv(uint8_t *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  return WithSocket([&](SOCKET s) {
    if (s == INVALID_SOCKET) return 0;
    if (drained_ && WaitFor(s, Direction::kReceive, ReceiveTimeout()) != Wait::Ready) return 0;
    for (;;) {
      const int n = ::recv(s, reinterpret_cast<char *>(buffer), size, 0);
      if (n > 0) {
        drained_ = n < size;
        return n;
      }
      // recv returning 0 is the peer's orderly close. The read is marked ended and 0 is returned,
      // the same as for a time-out.
      if (n == 0) {
        DebugText("socket recv 0. connection closed.\r\n");
        SetReadEnded(true);
        return 0;
      }
      const int error = ::WSAGetLastError();
      if (error == WSAECONNRESET || error == WSAECONNABORTED) {
        DebugText("socket recv: the connection was reset.\r\n");
        SetReadEnded(true);
        return 0;
      }
      // On would-block it waits for data and loops when the socket is ready. A time-out or wake
      // returns 0; any other error returns -1 with the port broken.
      if (int again = AfterEmptyReceive(s, error, "VqTcpClientIO_win32 socket_recv: recv"); again <= 0) return again;
    }
  });
}

bool VqTcpClientIO_win32::SetKeepAlive(bool on) {
  BOOL v = on ? TRUE : FALSE;
  return SetOption(SOL_SOCKET, SO_KEEPALIVE, &v, sizeof v);
}

// Windows takes the idle time and interval in milliseconds in one call; the
// probe count is the system's own.
bool VqTcpClientIO_win32::SetKeepAliveValues(bool on, unsigned idleMs, unsigned intervalMs, unsigned) {
  tcp_keepalive values{};
  values.onoff = on ? 1 : 0;
  values.keepalivetime = idleMs;
  values.keepaliveinterval = intervalMs;
  return WithSocket([&](SOCKET s) {
    DWORD returned = 0;
    return s != INVALID_SOCKET &&
           ::WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0;
  });
}

// On a closed port the time-out cannot be stored, so the write is refused with ROLLWISE_E_CLOSED
// and -1 before any send.
int VqTcpClientIO_win32::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  return SetSendTimeout(timeout) ? Send(buffer, count) : RefuseClosed();
}

// Returns -1 without a message when the port is closed.
int VqTcpClientIO_win32::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  return SetReceiveTimeout(timeout) ? Recv(buffer, count) : -1;
}

// Shutting down the sending side ends the outgoing data while the worker can still read what the
// printer sends back. All of this is skipped when CloseAtOnce returns true.
void VqTcpClientIO_win32::GracefulClose() {
  if (CloseAtOnce()) return;
  bool shut = WithSocket([](SOCKET s) { return s != INVALID_SOCKET && ::shutdown(s, SD_SEND) == 0; });
  if (!shut) {
    DebugPrint("VqTcpClientIO_win32 BaseClose: shutdown failed with error: %d\n", ::WSAGetLastError());
    return;
  }
  // On the worker thread itself there is nothing to wait for, because waiting for its own end
  // could never finish.
  if (OnWorkerThread()) return;
  // Waits at most kGracefulCloseWaitMs for the worker to end; past that, the read is canceled and
  // the socket released to stop it.
  if (!AwaitWorkerEnd(Deadline(kGracefulCloseWaitMs).ExceededAt())) {
    DebugText("VqTcpClientIO_win32 BaseClose: force closesocket\n");
    SetReadCanceled(true);
    ReleaseSocket();
  }
}

// The graceful part runs first. Then CloseSocket stops the worker and closes the socket, however
// the graceful part ended.
void VqTcpClientIO_win32::CloseDevice() {
  GracefulClose();
  CloseSocket();
}

}  // namespace rw
