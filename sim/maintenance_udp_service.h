// The maintenance protocol on a UDP port (default 5100): each datagram is
// fed to the printer's maintenance service and replies go back to its
// sender.
#pragma once

#include <netinet/in.h>

#include <string>
#include <thread>

#include "sim/context.h"
#include "sim/endpoint.h"
#include "sim/maintenance/maintenance_service.h"
#include "sim/service.h"

namespace rwsim {

class MaintenanceUdpService : public Service {
 public:
  MaintenanceUdpService(Context &ctx, Endpoint at) : ctx_(ctx), at_(std::move(at)) {}
  ~MaintenanceUdpService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  void Loop();

  Context &ctx_;
  Endpoint at_;
  int fd_ = -1;
  int wake_ = -1;
  std::thread thread_;
};

}  // namespace rwsim
