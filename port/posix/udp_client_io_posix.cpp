/*
 * A UDP port on a BSD socket. OpenSocket checks the remote, creates the socket, binds it when
 * asked and records the remote address and port. Open then enables broadcast and address reuse and
 * starts the reading worker, while OpenNoWorker leaves reading to the caller. WriteDevice and
 * ReadDevice set the socket timeout, then send to the recorded remote or receive from any sender.
 * Every socket access goes through WithSocket, so once a close is under way a send reports the
 * port as closed and a receive returns 0.
 */
#include "port/posix/udp_client_io_posix.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/debug_channel.h"
#include "base/last_error.h"

namespace rw {

VqUdpClientIO_posix::~VqUdpClientIO_posix() { EndWorkerBeforeDestruction(); }

// Binds only when a local address or port is given (otherwise the first
// send binds implicitly). The remote must be a dotted address or absent: a
// host name would otherwise aim every datagram at 255.255.255.255.
bool VqUdpClientIO_posix::OpenSocket(const char *local, int localPort, const char *remote, int remotePort,
                                     bool shareAddress) {
  ClearFlags();
  uint32_t address = 0;
  // With no remote, or an empty one, the address stays 0, and that 0 is what gets stored.
  const bool aimed = remote != nullptr && *remote != '\0';
  if (aimed && !ParseIPv4(remote, &address)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the remote address \"%s\" is not a dotted IPv4 address (UDP takes no host names)",
                 remote);
    return false;
  }
  if (aimed)
    SetDeviceName("the printer at %s:%d", remote, static_cast<uint16_t>(remotePort));
  else
    SetDeviceName("the UDP port");
  if (!CreateSocket(SOCK_DGRAM)) return false;
  // Either part is enough to bind: a null local address with port 9100 binds every address at
  // 9100.
  const bool binds = (local != nullptr && *local != '\0') || localPort != 0;
  if (binds && shareAddress) SetReuseAddress(true);
  if (binds && !Bind(local, localPort)) {
    // A failed bind releases the socket, so the next open starts with no descriptor.
    ReleaseSocket();
    return false;
  }
  // The remote is stored only after everything above succeeded, so a failed open leaves the
  // earlier remote in place.
  remoteAddress_.store(address);
  remotePort_.store(static_cast<uint16_t>(remotePort));
  return true;
}

bool VqUdpClientIO_posix::Open(const char *local, int localPort, const char *remote, int remotePort) {
  if (!OpenSocket(local, localPort, remote, remotePort, false)) return false;
  SetReuseAddress(true);
  // Broadcast is always enabled here, so a remote of a broadcast address can be sent to.
  SetBroadcast(true);
  SetOpened(true);
  SetReadChunkSize(1024);
  StartWorker();
  // This reports the opened state as it stands after StartWorker, instead of assuming success.
  return IsOpened();
}

bool VqUdpClientIO_posix::OpenNoWorker(const char *local, int localPort, const char *remote, int remotePort,
                                       bool shareAddress) {
  if (!OpenSocket(local, localPort, remote, remotePort, shareAddress)) return false;
  SetOpened(true);
  return true;
}

int VqUdpClientIO_posix::SendTo(const uint8_t *buffer, int count, uint32_t address, uint16_t port) {
  // A null buffer or a negative count fails with -1 and sets no error; a count of 0 sends an empty
  // datagram.
  if (buffer == nullptr || count < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  // The address is used as given, in network order; only the port is converted.
  to.sin_addr.s_addr = address;
  const unsigned timeout = SendTimeout();
  int error = 0;
  int sent = WithSocket([&](int fd) {
    if (fd < 0) {
      error = EBADF;
      return -1;
    }
    for (;;) {
      ssize_t n = ::sendto(fd, buffer, static_cast<size_t>(count), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&to),
                           sizeof to);
      if (n >= 0) return static_cast<int>(n);
      // Only a full buffer or an interrupted call is retried, after waiting up to the send timeout
      // for the socket to become writable.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
      Wait w = WaitFor(fd, POLLOUT, timeout);
      // A wake means a close has begun and is reported as a closed port; a timeout returns 0 and
      // sets no error.
      if (w == Wait::Woken) error = EBADF;
      if (w != Wait::Ready) return 0;
    }
    // errno is copied before DebugPrint runs, which could change it.
    error = errno;
    DebugPrint("VqUdpClientIO_posix socket_sendto: sendto failed with error: %d\n", errno);
    return -1;
  });
  // An EBADF from sendto itself is reported the same way, as a port that was closed.
  if (error == EBADF)
    SetLastError(ROLLWISE_E_CLOSED, "%s was closed before the datagram went out", DeviceName());
  else if (error != 0)
    SetLastError(ROLLWISE_E_IO, "sending a datagram of %d bytes to %s failed: %s", count, DeviceName(),
                 SystemReason(error));
  return sent;
}

int VqUdpClientIO_posix::RecvFrom(uint8_t *buffer, int size, uint32_t *address, uint16_t *port) {
  // A null buffer or a size of 0 returns 0, the same result as no datagram.
  if (buffer == nullptr || size <= 0) return 0;
  return WithSocket([&](int fd) {
    if (fd < 0) return 0;
    for (;;) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr *>(&from), &len);
      if (n >= 0) {
        // The sender's address stays in network order and its port is converted to host order, the
        // same forms SendTo takes.
        if (address) *address = from.sin_addr.s_addr;
        if (port) *port = ntohs(from.sin_port);
        return static_cast<int>(n);
      }
      // An ICMP error for an earlier datagram is not a failure of this port.
      if (errno == ECONNREFUSED) continue;
      // A result above 0 from AfterEmptyReceive loops to receive again; 0 or less ends the call
      // with that value.
      if (int again = AfterEmptyReceive(fd, "VqUdpClientIO_posix socket_recvfrom: recvfrom"); again <= 0) return again;
    }
  });
}

bool VqUdpClientIO_posix::SetBroadcast(bool on) {
  int v = on ? 1 : 0;
  return SetOption(SOL_SOCKET, SO_BROADCAST, &v, sizeof v);
}

int VqUdpClientIO_posix::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  // If the timeout cannot be set, the send is not tried and RefuseClosed gives the result.
  return SetSendTimeout(timeout) ? SendTo(buffer, count, remoteAddress_.load(), remotePort_.load()) : RefuseClosed();
}

int VqUdpClientIO_posix::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  // If the timeout cannot be set, this returns -1 directly, without RefuseClosed.
  return SetReceiveTimeout(timeout) ? RecvFrom(buffer, count, nullptr, nullptr) : -1;
}

}  // namespace rw
