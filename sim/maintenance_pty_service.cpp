#include "sim/maintenance_pty_service.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "sim/maintenance/line_rate.h"
#include "sim/maintenance/reply_schedule.h"
#include "sim/maintenance_options.h"

namespace rwsim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kBitsPerByte = 10;  // start, eight data bits, stop

Clock::duration LineTime(size_t bytes, unsigned rate) {
  return std::chrono::nanoseconds(static_cast<int64_t>(bytes) * kBitsPerByte * 1000000000ll / rate);
}

}  // namespace

bool MaintenancePtyService::Start(std::string *error) {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    *error = "openpty failed";
    return false;
  }
  termios tio{};
  tcgetattr(master_, &tio);
  cfmakeraw(&tio);
  tcsetattr(master_, TCSANOW, &tio);
  SetPtyRate(master_, SharedMaintenanceConfig().baudRate);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    *error = "eventfd failed";
    return false;
  }
  ctx_.out.Line(std::string("pty ") + name);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void MaintenancePtyService::Loop() {
  const auto started = Clock::now();
  MaintenanceService service(SharedMaintenanceConfig(), [this](MaintenanceService::Note kind, const std::string &line) {
    if (kind == MaintenanceService::Note::Result)
      ctx_.out.Line(line);
    else if (kind == MaintenanceService::Note::Problem || ctx_.out.verbose)
      ctx_.out.Error("pty maintenance: " + line);
  });
  const MaintenanceConfig &config = service.Config();
  const auto delay = std::chrono::milliseconds(config.delayMs);
  unsigned rate = config.baudRate;
  // When the last byte received so far, and the last byte sent so far,
  // is through the line.
  Clock::time_point receivedUntil = started, sentUntil = started;
  // Replies wait here; the flag tells whether an item's time on the line
  // is already counted, its due time then being when its last byte reaches
  // the host.
  ReplySchedule<bool> schedule;
  std::vector<uint8_t> chunk(4096);
  std::vector<ServiceReply> replies;
  for (;;) {
    timespec wait = UntilDue(schedule.NextDue());
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::ppoll(fds, 2, wait.tv_sec < 0 ? nullptr : &wait, nullptr) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    if (fds[0].revents & POLLIN) {
      ssize_t n = ::read(master_, chunk.data(), chunk.size());
      if (n > 0) {
        auto now = Clock::now();
        auto hostRate = GetPtyRate(master_);
        // A line whose two ends run at different rates garbles everything.
        if (hostRate && *hostRate != rate) {
          ctx_.out.Error("pty maintenance: " + std::to_string(n) + " bytes lost, host at " + std::to_string(*hostRate) +
                         " baud, printer at " + std::to_string(rate));
        } else {
          ctx_.out.Hex("rx", "pty", chunk.data(), static_cast<size_t>(n));
          Clock::time_point arrived = now;
          if (config.pace) arrived = receivedUntil = std::max(now, receivedUntil) + LineTime(static_cast<size_t>(n), rate);
          uint64_t atMs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(arrived - started).count());
          replies.clear();
          service.Feed(chunk.data(), static_cast<size_t>(n), atMs, &replies);
          for (auto &r : replies) schedule.Push(arrived + delay, std::move(r), false);
        }
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // No host holds the line; wait for one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    for (auto now = Clock::now(); !schedule.Empty() && schedule.Front().due <= now; now = Clock::now()) {
      auto &front = schedule.Front();
      if (config.pace && !front.to && !front.reply.bytes.empty()) {
        // Its turn has come: it goes out after whatever is still being sent.
        sentUntil = std::max(front.due, sentUntil) + LineTime(front.reply.bytes.size(), rate);
        front.due = sentUntil;
        front.to = true;
        continue;
      }
      auto item = schedule.PopDue(now);
      if (!item->reply.bytes.empty()) {
        ctx_.out.Hex("tx", "pty", item->reply.bytes.data(), item->reply.bytes.size());
        ssize_t ignored = ::write(master_, item->reply.bytes.data(), item->reply.bytes.size());
        (void)ignored;
      }
      if (item->reply.switchToBaud) {
        rate = item->reply.switchToBaud;
        receivedUntil = sentUntil = std::max(sentUntil, Clock::now());
        if (ctx_.out.verbose) ctx_.out.Error("pty maintenance: line now at " + std::to_string(rate) + " baud");
      }
    }
  }
}

void MaintenancePtyService::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    ssize_t ignored = ::write(wake_, &one, sizeof one);
    (void)ignored;
    thread_.join();
  }
  for (int *fd : {&master_, &slave_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace rwsim
