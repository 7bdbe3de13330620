// The virtual printer's network services and identity from the command
// line: discovery responders, address and name requests, the Airkiss
// receiver, and the MAC address, name and address they report.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/context.h"
#include "sim/service.h"

namespace rwsim {

struct NetworkOption {
  const char *name;
  const char *argument;  // null for a switch
  const char *help;
  std::function<bool(Context &, std::vector<std::unique_ptr<Service>> &, const std::string &)> apply;
};

const std::vector<NetworkOption> &NetworkOptions();

}  // namespace rwsim
