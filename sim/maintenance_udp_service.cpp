#include "sim/maintenance_udp_service.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "sim/maintenance/reply_schedule.h"
#include "sim/maintenance_options.h"

namespace rwsim {

bool MaintenanceUdpService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_DGRAM, error);
  if (!bound) return false;
  fd_ = bound->fd;
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    *error = "eventfd failed";
    return false;
  }
  ctx_.out.Line("udp " + ToText(bound->bound));
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void MaintenanceUdpService::Loop() {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  MaintenanceService service(SharedMaintenanceConfig(), [this](MaintenanceService::Note kind, const std::string &line) {
    if (kind == MaintenanceService::Note::Result)
      ctx_.out.Line(line);
    else if (kind == MaintenanceService::Note::Problem || ctx_.out.verbose)
      ctx_.out.Error("udp maintenance: " + line);
  });
  const auto delay = std::chrono::milliseconds(service.Config().delayMs);
  ReplySchedule<sockaddr_in> schedule;
  std::vector<uint8_t> datagram(65536);
  std::vector<ServiceReply> replies;
  for (;;) {
    timespec wait = UntilDue(schedule.NextDue());
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::ppoll(fds, 2, wait.tv_sec < 0 ? nullptr : &wait, nullptr) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    if (fds[0].revents & POLLIN) {
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      ssize_t n = ::recvfrom(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&peer), &len);
      if (n > 0) {
        ctx_.out.Hex("rx", "udp", datagram.data(), static_cast<size_t>(n));
        auto now = Clock::now();
        uint64_t nowMs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count());
        replies.clear();
        service.Feed(datagram.data(), static_cast<size_t>(n), nowMs, &replies);
        for (auto &r : replies) schedule.Push(now + delay, std::move(r), peer);
      }
    }
    while (auto item = schedule.PopDue(Clock::now())) {
      if (item->reply.bytes.empty()) continue;
      ctx_.out.Hex("tx", "udp", item->reply.bytes.data(), item->reply.bytes.size());
      ::sendto(fd_, item->reply.bytes.data(), item->reply.bytes.size(), 0, reinterpret_cast<sockaddr *>(&item->to),
               sizeof item->to);
    }
  }
}

void MaintenanceUdpService::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    ssize_t ignored = ::write(wake_, &one, sizeof one);
    (void)ignored;
    thread_.join();
  }
  if (fd_ >= 0) ::close(fd_);
  if (wake_ >= 0) ::close(wake_);
  fd_ = wake_ = -1;
}

}  // namespace rwsim
