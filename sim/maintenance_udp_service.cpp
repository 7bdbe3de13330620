/*
 * Serves maintenance over UDP. Start binds the socket and creates the service. OnDatagram feeds
 * each datagram with its milliseconds since Start and queues the replies after the configured
 * delay, each tagged with the sender's address. SendDue sends what has come due back to that
 * address and arms the timer for the next reply.
 */
#include "sim/maintenance_udp_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "sim/maintenance_options.h"

namespace rwsim {

bool MaintenanceUdpService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_DGRAM, error);
  if (!bound) return false;
  fd_ = bound->fd;
  service_ = MakeMaintenanceService(ctx_.out, "udp");
  started_ = EventLoop::Clock::now();
  ctx_.out.Line("udp " + ToText(bound->bound));
  ctx_.loop.Watch(fd_, EPOLLIN, [this](uint32_t) { OnDatagram(); });
  return true;
}

void MaintenanceUdpService::OnDatagram() {
  std::vector<uint8_t> &datagram = datagram_;
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  // MSG_DONTWAIT makes an empty socket return -1 at once; the 65536-byte buffer holds any UDP
  // payload, and n <= 0 also drops empty datagrams.
  ssize_t n = ::recvfrom(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&peer), &len);
  if (n <= 0) return;
  ctx_.out.Hex("rx", "udp", datagram.data(), static_cast<size_t>(n));
  const auto now = EventLoop::Clock::now();
  const auto nowMs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count());
  std::vector<ServiceReply> replies;
  service_->Feed(datagram.data(), static_cast<size_t>(n), nowMs, &replies);
  const auto delay = std::chrono::milliseconds(service_->Config().delayMs);
  // Every reply from one datagram shares the same due time and goes to that datagram's sender.
  for (auto &r : replies) schedule_.Push(now + delay, std::move(r), peer);
  SendDue();
}

void MaintenanceUdpService::SendDue() {
  while (auto item = schedule_.PopDue(EventLoop::Clock::now())) {
    // A reply without bytes sends nothing; no other field of it is used here.
    if (item->reply.bytes.empty()) continue;
    ctx_.out.Hex("tx", "udp", item->reply.bytes.data(), item->reply.bytes.size());
    ::sendto(fd_, item->reply.bytes.data(), item->reply.bytes.size(), 0, reinterpret_cast<sockaddr *>(&item->to),
             sizeof item->to);
  }
  // Arms the timer only for the earliest remaining reply; each run of SendDue sets it again.
  if (auto due = schedule_.NextDue()) sendTimer_.At(*due, [this] { SendDue(); });
}

void MaintenanceUdpService::Stop() {
  sendTimer_.Cancel();
  if (fd_ >= 0) {
    ctx_.loop.Forget(fd_);
    ::close(fd_);
  }
  // Reset to -1 so the destructor's second Stop does nothing.
  fd_ = -1;
}

}  // namespace rwsim
