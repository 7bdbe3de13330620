// The virtual printer's maintenance settings from the command line: one
// configuration shared by the UDP and pseudo-terminal services.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/maintenance/maintenance_service.h"

namespace rwsim {

struct MaintenanceOption {
  const char *name;
  const char *argument;  // null for a switch
  const char *help;
  std::function<bool(const std::string &)> apply;
};

const std::vector<MaintenanceOption> &MaintenanceOptions();
MaintenanceConfig &SharedMaintenanceConfig();

}  // namespace rwsim
