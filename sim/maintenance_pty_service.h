// The maintenance protocol on a pseudo-terminal that plays a serial line:
// the host opens the printed device path like a serial port. With pacing,
// bytes take as long as they would on a real line at the current rate; a
// baud rate change switches that rate once its reply is out, and bytes sent
// while the host's side is set to another rate are lost, as on a real line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/context.h"
#include "sim/maintenance/maintenance_service.h"
#include "sim/maintenance/reply_schedule.h"
#include "sim/service.h"

namespace rwsim {

class MaintenancePtyService : public Service {
 public:
  explicit MaintenancePtyService(Context &ctx) : ctx_(ctx), sendTimer_(ctx.loop), retryTimer_(ctx.loop) {}
  ~MaintenancePtyService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  using Clock = EventLoop::Clock;
  void OnReadable();
  void SendDue();
  void WatchLine();

  Context &ctx_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line never hangs up between hosts
  std::unique_ptr<MaintenanceService> service_;
  Clock::time_point started_;
  unsigned rate_ = 0;
  // When the last byte received so far, and the last byte sent so far, is
  // through the line.
  Clock::time_point receivedUntil_, sentUntil_;
  // Replies wait here; the flag tells whether an item's time on the line
  // is already counted, its due time then being when its last byte reaches
  // the host.
  ReplySchedule<bool> schedule_;
  LoopTimer sendTimer_;
  LoopTimer retryTimer_;  // the line had no host: look again a little later
  std::vector<uint8_t> chunk_ = std::vector<uint8_t>(4096);
};

}  // namespace rwsim
