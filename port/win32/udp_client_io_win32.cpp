/*
 * Opens, uses and closes a UDP socket aimed at one remote IPv4 address and port. OpenSocket does
 * the setup both opens share: parse the remote, name the device, create the datagram socket, turn
 * off ICMP-driven receive resets, and bind when a local address or port is given. Open then adds
 * address reuse, broadcast, a 1024-byte read chunk and the worker, while OpenNoWorker only marks
 * the port opened. WriteDevice and ReadDevice set a timeout and go through SendTo and RecvFrom
 * with the stored remote, and every socket call runs inside WithSocket.
 */
#include "port/win32/udp_client_io_win32.h"

#include <winsock2.h>
#include <mswsock.h>

#include "base/debug_channel.h"
#include "base/last_error.h"
#include "port/win32/windows_error_win32.h"

namespace rw {

// Ending the worker here, in the derived destructor, happens while remoteAddress_ and remotePort_
// still exist, before the base class is torn down.
VqUdpClientIO_win32::~VqUdpClientIO_win32() { EndWorkerBeforeDestruction(); }

bool VqUdpClientIO_win32::OpenSocket(const char *local, int localPort, const char *remote, int remotePort,
                                     bool shareAddress) {
  ClearFlags();
  uint32_t address = 0;
  // A null or empty remote is allowed: the address stays 0 and the device is named "the UDP port".
  const bool aimed = remote != nullptr && *remote != '\0';
  if (aimed && !ParseIPv4(remote, &address)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT,
                 "the remote address \"%s\" is not a dotted IPv4 address (UDP takes no host names)", remote);
    return false;
  }
  if (aimed)
    SetDeviceName("the printer at %s:%d", remote, static_cast<uint16_t>(remotePort));
  else
    SetDeviceName("the UDP port");
  if (!CreateSocket(SOCK_DGRAM)) return false;
  // Windows reports an ICMP "port unreachable" for an earlier datagram as a
  // reset of the next receive; this port is not connected, so it is no news.
  WithSocket([](SOCKET s) {
    BOOL report = FALSE;
    DWORD returned = 0;
    return ::WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr) == 0;
  });
  const bool binds = (local != nullptr && *local != '\0') || localPort != 0;
  // Reuse is set before Bind only when the caller asks for sharing; Open's own SetReuseAddress
  // comes after the bind.
  if (binds && shareAddress) SetReuseAddress(true);
  if (binds && !Bind(local, localPort)) {
    // The bind error is saved first because ReleaseSocket may overwrite the thread's last error
    // before the caller reads it.
    const DWORD error = ::GetLastError();
    ReleaseSocket();
    ::SetLastError(error);
    return false;
  }
  // The remote is stored only once the socket is ready; the fields are atomic because WriteDevice
  // loads them.
  remoteAddress_.store(address);
  remotePort_.store(static_cast<uint16_t>(remotePort));
  return true;
}

bool VqUdpClientIO_win32::Open(const char *local, int localPort, const char *remote, int remotePort) {
  if (!OpenSocket(local, localPort, remote, remotePort, false)) return false;
  SetReuseAddress(true);
  SetBroadcast(true);
  SetOpened(true);
  SetReadChunkSize(1024);
  StartWorker();
  return IsOpened();
}

bool VqUdpClientIO_win32::OpenNoWorker(const char *local, int localPort, const char *remote, int remotePort,
                                       bool shareAddress) {
  if (!OpenSocket(local, localPort, remote, remotePort, shareAddress)) return false;
  SetOpened(true);
  return true;
}

int VqUdpClientIO_win32::SendTo(const uint8_t *buffer, int count, uint32_t address, uint16_t port) {
  // A null buffer or a negative count fails with -1 and sets no error text; a count of 0 sends an
  // empty datagram.
  if (buffer == nullptr || count < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  const unsigned timeout = SendTimeout();
  // The marker is negative so it cannot collide with a Winsock error code, which is positive.
  constexpr int kClosed = -2;
  int error = 0;
  int sent = WithSocket([&](SOCKET s) {
    if (s == INVALID_SOCKET) {
      error = kClosed;
      return -1;
    }
    for (;;) {
      const int n = ::sendto(s, reinterpret_cast<const char *>(buffer), count, 0, reinterpret_cast<sockaddr *>(&to),
                             sizeof to);
      if (n >= 0) return n;
      const int e = ::WSAGetLastError();
      if (e != WSAEWOULDBLOCK && e != WSAEINTR) {
        error = e;
        DebugPrint("VqUdpClientIO_win32 socket_sendto: sendto failed with error: %d\n", e);
        return -1;
      }
      // Only would-block and interrupted sends wait: Ready retries sendto, Woken means the port
      // was closed, and any other end, such as a timeout, returns 0 bytes with no error recorded.
      Wait w = WaitFor(s, Direction::kSend, timeout);
      if (w == Wait::Woken) error = kClosed;
      if (w != Wait::Ready) return 0;
    }
  });
  if (error == kClosed)
    SetLastError(ROLLWISE_E_CLOSED, "%s was closed before the datagram went out", DeviceName());
  else if (error != 0)
    SetLastError(ROLLWISE_E_IO, "sending a datagram of %d bytes to %s failed: %s", count, DeviceName(),
                 WindowsErrorText(static_cast<unsigned long>(error)).c_str());
  // Only a real Winsock code reaches the thread's last error; the closed marker sets the message
  // alone.
  if (error > 0) ::SetLastError(static_cast<DWORD>(error));
  return sent;
}

int VqUdpClientIO_win32::RecvFrom(uint8_t *buffer, int size, uint32_t *address, uint16_t *port) {
  // A null buffer or a non-positive size reads nothing and returns 0.
  if (buffer == nullptr || size <= 0) return 0;
  return WithSocket([&](SOCKET s) {
    if (s == INVALID_SOCKET) return 0;
    for (;;) {
      sockaddr_in from{};
      int len = sizeof from;
      const int n = ::recvfrom(s, reinterpret_cast<char *>(buffer), size, 0, reinterpret_cast<sockaddr *>(&from), &len);
      if (n >= 0) {
        if (address) *address = from.sin_addr.s_addr;
        if (port) *port = ntohs(from.sin_port);
        return n;
      }
      const int error = ::WSAGetLastError();
      // A datagram longer than the buffer arrives cut, as on other systems.
      if (error == WSAEMSGSIZE) return size;
      // An ICMP error for an earlier datagram is not a failure of this port.
      if (error == WSAECONNRESET) continue;
      // A positive result from AfterEmptyReceive tries recvfrom again; zero or less is returned as
      // the read's result.
      if (int again = AfterEmptyReceive(s, error, "VqUdpClientIO_win32 socket_recvfrom: recvfrom"); again <= 0)
        return again;
    }
  });
}

bool VqUdpClientIO_win32::SetBroadcast(bool on) {
  BOOL v = on ? TRUE : FALSE;
  return SetOption(SOL_SOCKET, SO_BROADCAST, &v, sizeof v);
}

int VqUdpClientIO_win32::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  // When the send timeout cannot be set, RefuseClosed gives the result instead of a send.
  return SetSendTimeout(timeout) ? SendTo(buffer, count, remoteAddress_.load(), remotePort_.load()) : RefuseClosed();
}

int VqUdpClientIO_win32::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  // When the receive timeout cannot be set, the read fails with -1.
  return SetReceiveTimeout(timeout) ? RecvFrom(buffer, count, nullptr, nullptr) : -1;
}

}  // namespace rw
