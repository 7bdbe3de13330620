/*
 * Answers discovery datagrams on a UDP socket. Each datagram is handed to the network state, which
 * builds the reply for this service's kind; an empty reply means no answer. Both directions are
 * logged as hex under the kind's tag. A reply goes back to the sender's address and port through
 * SendFrom, which can set its source address.
 */
#include "sim/discovery_service.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace rwsim {
namespace {

// Replies leave from the printer's own address when it is one of this
// machine's loopback addresses, so that an address it was given shows in
// the sender of its next reply; otherwise from wherever the system picks.
void SendFrom(int fd, const std::vector<uint8_t> &bytes, const sockaddr_in &to, const rw::IPv4Bytes &source) {
  iovec part{const_cast<uint8_t *>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in *>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Sized and aligned for exactly one IP_PKTINFO header, and zeroed so that its unused fields stay
  // clear.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  // Only a 127.x.x.x address is set as the source. ipi_spec_dst picks the local address that the
  // reply is sent from.
  if (source[0] == 127) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    std::memcpy(&info.ipi_spec_dst, source.data(), source.size());
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
  }
  // If sendmsg with the pinned source fails, for example because that address is not configured
  // locally, the reply is sent again without it. A plain sendmsg that fails is not retried.
  if (::sendmsg(fd, &message, 0) >= 0 || message.msg_control == nullptr) return;
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

}  // namespace

bool DiscoveryService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_DGRAM, error);
  if (!bound) return false;
  fd_ = bound->fd;
  ctx_.out.Line(std::string(Tag()) + " " + ToText(bound->bound));
  ctx_.loop.Watch(fd_, EPOLLIN, [this](uint32_t) { OnDatagram(); });
  return true;
}

void DiscoveryService::OnDatagram() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  // The 65536-byte buffer holds any UDP datagram whole. MSG_DONTWAIT keeps a wake-up with nothing
  // to read from blocking the loop.
  const ssize_t n = ::recvfrom(fd_, datagram_.data(), datagram_.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr *>(&peer), &length);
  if (n < 0) return;
  ctx_.out.Hex("rx", Tag(), datagram_.data(), static_cast<size_t>(n));
  const auto reply = ctx_.network.Answer(kind_, datagram_.data(), static_cast<size_t>(n));
  if (reply.empty()) return;
  ctx_.out.Hex("tx", Tag(), reply.data(), reply.size());
  SendFrom(fd_, reply, peer, ctx_.network.ip);
}

void DiscoveryService::Stop() {
  if (fd_ >= 0) {
    ctx_.loop.Forget(fd_);
    ::close(fd_);
  }
  fd_ = -1;
}

}  // namespace rwsim
