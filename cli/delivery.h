// Sends one print job to the address: the job is made whole first (in a
// memory buffer, or as hex text), so that a job that cannot be made
// sends nothing at all.
#pragma once

#include <rollwise.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/context.h"

namespace rwcli {

// Writes the job's commands to the handle it is given; throws a Failure
// when part of the job cannot be made.
using JobBuilder = std::function<void(JX_HANDLE)>;

struct Delivery {
  nlohmann::json result;  // for --json
  std::string human;
};

// The printer address of a command that prints (every kind but udp:).
Address PrintAddress(const Globals &globals, const char *command);

// `wait`: wait until the printer confirms it printed everything.
Delivery Deliver(const Address &address, const Globals &globals, const JobBuilder &build, bool wait);

}  // namespace rwcli
