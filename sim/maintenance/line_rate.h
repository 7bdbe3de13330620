// The line rate of a pseudo-terminal as a plain number, including rates
// without a B-constant. On the master side these read and change the
// terminal settings the host sees on its side.
#pragma once

#include <optional>

namespace rwsim {

bool SetPtyRate(int fd, unsigned rate);
std::optional<unsigned> GetPtyRate(int fd);

}  // namespace rwsim
