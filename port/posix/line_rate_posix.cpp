// termios2 lives in the kernel's header, which cannot share a unit with
// <termios.h>; this file speaks only termios2.
#include "port/posix/line_rate_posix.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace rw {

// A device that keeps another rate than asked refuses with EINVAL.
bool SetLineRate(int fd, unsigned rate) {
  if (rate == 0) {
    errno = EINVAL;
    return false;
  }
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = rate;
  tio.c_ospeed = rate;
  if (ioctl(fd, TCSETS2, &tio) != 0) return false;
  termios2 check{};
  if (ioctl(fd, TCGETS2, &check) != 0) return false;
  if (check.c_ospeed == rate) return true;
  errno = EINVAL;
  return false;
}

std::optional<unsigned> GetLineRate(int fd) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return std::nullopt;
  return tio.c_ospeed;
}

}  // namespace rw
