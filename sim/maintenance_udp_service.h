// The maintenance protocol on a UDP port (default 5100): each datagram is
// fed to the printer's maintenance service and replies go back to its
// sender.
#pragma once

#include <netinet/in.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/context.h"
#include "sim/endpoint.h"
#include "sim/maintenance/maintenance_service.h"
#include "sim/maintenance/reply_schedule.h"
#include "sim/service.h"

namespace rwsim {

class MaintenanceUdpService : public Service {
 public:
  MaintenanceUdpService(Context &ctx, Endpoint at) : ctx_(ctx), at_(std::move(at)), sendTimer_(ctx.loop) {}
  ~MaintenanceUdpService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  void OnDatagram();
  void SendDue();

  Context &ctx_;
  Endpoint at_;
  int fd_ = -1;
  std::unique_ptr<MaintenanceService> service_;
  EventLoop::Clock::time_point started_;
  ReplySchedule<sockaddr_in> schedule_;
  LoopTimer sendTimer_;  // set for the first reply of the schedule
  std::vector<uint8_t> datagram_ = std::vector<uint8_t>(65536);
};

}  // namespace rwsim
