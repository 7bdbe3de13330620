/*
 * Opens a device node by path under an exclusive flock and passes it to AdoptDescriptor, leaving a
 * "path: reason" text in failure_ on each refusal. UniqueFd closes the descriptor on the early
 * returns until Release hands it over.
 */
#include "port/posix/device_node_io_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>

#include <cerrno>

#include "base/last_error.h"
#include "port/posix/unique_fd.h"

namespace rw {

bool DeviceNodeIO_posix::OpenNode(const std::string &path, int readChunk) {
  failure_.clear();
  if (path.empty()) {
    failure_ = "no device path";
    return false;
  }
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    failure_ = path + ": " + SystemReason(errno);
    return false;
  }
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    failure_ = path + ": in use by another program";
    return false;
  }
  if (!AdoptDescriptor(fd.Release(), readChunk)) {
    failure_ = path + ": opened, but its reader could not be started";
    return false;
  }
  return true;
}

// A zero-time poll tells a zero-length packet from a node that went away: only a hang-up, an error
// or an invalid descriptor counts as gone.
bool DeviceNodeIO_posix::EmptyReadMeansGone(int fd) const {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) != 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace rw
