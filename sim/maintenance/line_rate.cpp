// termios2 comes from the kernel's header, which cannot share a unit with
// <termios.h>.
#include "sim/maintenance/line_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace rwsim {

bool SetPtyRate(int fd, unsigned rate) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = tio.c_ospeed = rate;
  return ioctl(fd, TCSETS2, &tio) == 0;
}

std::optional<unsigned> GetPtyRate(int fd) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return std::nullopt;
  return tio.c_ospeed;
}

}  // namespace rwsim
