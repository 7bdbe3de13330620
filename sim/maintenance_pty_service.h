// The maintenance protocol on a pseudo-terminal that plays a serial line:
// the host opens the printed device path like a serial port. With pacing,
// bytes take as long as they would on a real line at the current rate; a
// baud rate change switches that rate once its reply is out, and bytes sent
// while the host's side is set to another rate are lost, as on a real line.
#pragma once

#include <string>
#include <thread>

#include "sim/context.h"
#include "sim/maintenance/maintenance_service.h"
#include "sim/service.h"

namespace rwsim {

class MaintenancePtyService : public Service {
 public:
  explicit MaintenancePtyService(Context &ctx) : ctx_(ctx) {}
  ~MaintenancePtyService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  void Loop();

  Context &ctx_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line never hangs up between hosts
  int wake_ = -1;
  std::thread thread_;
};

}  // namespace rwsim
