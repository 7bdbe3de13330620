// The virtual printer's maintenance settings from the command line: one
// configuration shared by the UDP and pseudo-terminal services.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/context.h"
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

// A maintenance service on the shared configuration whose results go to
// standard output and whose diagnostics go to standard error, tagged with
// the transport ("udp", "pty").
std::unique_ptr<MaintenanceService> MakeMaintenanceService(Output &out, const std::string &transport);

}  // namespace rwsim
