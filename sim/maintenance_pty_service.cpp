/*
 * Runs the maintenance protocol on a pseudo-terminal master. Start opens and configures the line
 * and watches it on the event loop. OnReadable feeds each chunk it reads to the maintenance
 * service and queues the replies, and SendDue writes the replies that have come due, then re-arms
 * the send timer for the next one. With pacing, receivedUntil_ and sentUntil_ hold when the line
 * would finish carrying what was received and what was sent, which moves arrival times and reply
 * due times later. A reply carrying a baud switch changes rate_ only after its own bytes are
 * written.
 */
#include "sim/maintenance_pty_service.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "sim/maintenance/line_rate.h"
#include "sim/maintenance_options.h"

namespace rwsim {
namespace {

using Clock = EventLoop::Clock;
// Ten bit times per byte, so at 9600 baud one byte takes about 1.04 ms.
constexpr unsigned kBitsPerByte = 10;  // start, eight data bits, stop
constexpr auto kNoHostRetry = std::chrono::milliseconds(20);

// bytes × 10 × 10⁹ / rate nanoseconds: 96 bytes at 9600 baud give 96×10×10⁹/9600 = 100,000,000 ns,
// or 100 ms; rate must not be zero.
Clock::duration LineTime(size_t bytes, unsigned rate) {
  return std::chrono::nanoseconds(static_cast<int64_t>(bytes) * kBitsPerByte * 1000000000ll / rate);
}

}  // namespace

bool MaintenancePtyService::Start(std::string *error) {
  char name[256] = {};
  // openpty writes the slave's device path into name, which is printed below so the host knows
  // what to open.
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    *error = "openpty failed";
    return false;
  }
  termios tio{};
  tcgetattr(master_, &tio);
  // Raw mode passes every byte through unchanged, with no echo or line editing.
  cfmakeraw(&tio);
  tcsetattr(master_, TCSANOW, &tio);
  SetPtyRate(master_, SharedMaintenanceConfig().baudRate);
  // Non-blocking, so an empty line makes read return EAGAIN instead of stalling the event loop.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  service_ = MakeMaintenanceService(ctx_.out, "pty");
  // rate_ is the rate the line runs at now; only a reply's switchToBaud changes it later.
  rate_ = service_->Config().baudRate;
  // Starting all three at the same instant measures the timestamps and both pacing clocks from
  // Start.
  started_ = receivedUntil_ = sentUntil_ = Clock::now();
  ctx_.out.Line(std::string("pty ") + name);
  WatchLine();
  return true;
}

void MaintenancePtyService::WatchLine() {
  ctx_.loop.Watch(master_, EPOLLIN, [this](uint32_t) { OnReadable(); });
}

void MaintenancePtyService::OnReadable() {
  const MaintenanceConfig &config = service_->Config();
  ssize_t n = ::read(master_, chunk_.data(), chunk_.size());
  if (n < 0 && errno != EAGAIN && errno != EINTR) {
    // No host holds the line; wait for one without spinning on the error.
    ctx_.loop.Forget(master_);
    retryTimer_.After(kNoHostRetry, [this] { WatchLine(); });
    return;
  }
  // Nothing read, or an EAGAIN or EINTR: nothing to do until the next readable event.
  if (n <= 0) return;
  auto now = Clock::now();
  auto hostRate = GetPtyRate(master_);
  // A line whose two ends run at different rates garbles everything.
  if (hostRate && *hostRate != rate_) {
    // The chunk is dropped without being fed, so the service never sees it.
    ctx_.out.Error("pty maintenance: " + std::to_string(n) + " bytes lost, host at " + std::to_string(*hostRate) +
                   " baud, printer at " + std::to_string(rate_));
    return;
  }
  ctx_.out.Hex("rx", "pty", chunk_.data(), static_cast<size_t>(n));
  Clock::time_point arrived = now;
  // The chunk ends max(now, receivedUntil_) + line time: 10 bytes on an idle 9600-baud line arrive
  // 10.4 ms after now, and a chunk read sooner queues behind it.
  if (config.pace) arrived = receivedUntil_ = std::max(now, receivedUntil_) + LineTime(static_cast<size_t>(n), rate_);
  uint64_t atMs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(arrived - started_).count());
  std::vector<ServiceReply> replies;
  service_->Feed(chunk_.data(), static_cast<size_t>(n), atMs, &replies);
  // The false flag marks that the reply's own line time is not yet counted.
  for (auto &r : replies) schedule_.Push(arrived + std::chrono::milliseconds(config.delayMs), std::move(r), false);
  SendDue();
}

void MaintenancePtyService::SendDue() {
  const MaintenanceConfig &config = service_->Config();
  for (auto now = Clock::now(); !schedule_.Empty() && schedule_.Front().due <= now; now = Clock::now()) {
    auto &front = schedule_.Front();
    // On first coming due, a paced reply's due time moves to when its last byte would reach the
    // host, and the loop looks at the front again.
    if (config.pace && !front.to && !front.reply.bytes.empty()) {
      // Its turn has come: it goes out after whatever is still being sent.
      sentUntil_ = std::max(front.due, sentUntil_) + LineTime(front.reply.bytes.size(), rate_);
      front.due = sentUntil_;
      front.to = true;
      continue;
    }
    auto item = schedule_.PopDue(now);
    if (!item->reply.bytes.empty()) {
      ctx_.out.Hex("tx", "pty", item->reply.bytes.data(), item->reply.bytes.size());
      ssize_t ignored = ::write(master_, item->reply.bytes.data(), item->reply.bytes.size());
      (void)ignored;
    }
    // The switch follows the write, so the reply announcing it still goes out at the old rate.
    if (item->reply.switchToBaud) {
      rate_ = item->reply.switchToBaud;
      // Both pacing clocks restart no earlier than now at the new rate.
      receivedUntil_ = sentUntil_ = std::max(sentUntil_, Clock::now());
      if (ctx_.out.verbose) ctx_.out.Error("pty maintenance: line now at " + std::to_string(rate_) + " baud");
    }
  }
  // Only the earliest remaining reply arms the timer; SendDue re-arms it each time it runs.
  if (auto due = schedule_.NextDue()) sendTimer_.At(*due, [this] { SendDue(); });
}

void MaintenancePtyService::Stop() {
  sendTimer_.Cancel();
  retryTimer_.Cancel();
  if (master_ >= 0) ctx_.loop.Forget(master_);
  // Marking both ends -1 lets the destructor's second Stop do nothing.
  for (int *fd : {&master_, &slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace rwsim
