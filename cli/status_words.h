// The printer's status bits in words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rwcli {

struct StatusReport {
  bool ready = true;  // nothing stops printing
  std::vector<std::string> conditions;
};

// From the pushed error and information words and the four real-time
// status bytes (DLE EOT 1 in the low byte); either may be absent.
StatusReport DescribeStatus(bool pushed, uint64_t error, uint64_t info, bool realtime, unsigned rt);
std::string Join(const std::vector<std::string> &words);

}  // namespace rwcli
