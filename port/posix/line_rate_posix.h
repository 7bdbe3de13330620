// Line speeds of a terminal device as plain numbers, including the rates
// (250000, 500000, 1500000, ...) that have no B-constant.
#pragma once

#include <optional>

namespace rw {

// True when the device took `rate` for both directions.
bool SetLineRate(int fd, unsigned rate);
// The output speed the device is set to: how the tests see, from the other
// end of a pseudo-terminal, the rate SetLineRate gave the line.
std::optional<unsigned> GetLineRate(int fd);

}  // namespace rw
