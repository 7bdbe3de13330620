/*
 * Makes blocking waits on a descriptor interruptible through an eventfd. Adopt and Release take
 * the lock exclusively, so they wait for every call inside With, which holds it shared, to finish.
 * BeginClose sets the closing flag, so With hands out -1, and signals the eventfd so pending polls
 * end; the flag stays set until the next Adopt.
 */
#include "port/posix/wakeable_descriptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace rw {

WakeableDescriptor::~WakeableDescriptor() {
  if (fd_ >= 0) ::close(fd_);
  if (wake_ >= 0) ::close(wake_);
}

bool WakeableDescriptor::PrepareWake() {
  // The eventfd is non-blocking and made once, then kept across opens.
  if (wake_ < 0) wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) return false;
  uint64_t drain;
  // Reading empties the counter; being non-blocking, the loop stops when nothing is left to read.
  while (::read(wake_, &drain, sizeof drain) > 0) {
  }
  return true;
}

void WakeableDescriptor::Adopt(int fd) {
  std::unique_lock lock(lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  closing_.store(false);
}

void WakeableDescriptor::Wake() {
  if (wake_ < 0) return;
  uint64_t one = 1;
  // A failed write is ignored: the eventfd stays readable until it is drained, so waits still end.
  ssize_t ignored = ::write(wake_, &one, sizeof one);
  (void)ignored;
}

void WakeableDescriptor::BeginClose() {
  closing_.store(true);
  Wake();
}

bool WakeableDescriptor::Release() {
  std::unique_lock lock(lock_);
  if (fd_ < 0) return false;
  ::close(fd_);
  fd_ = -1;
  return true;
}

WakeableDescriptor::Wait WakeableDescriptor::Poll(int fd, short events, int timeoutMs, short *revents) const {
  pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
  const int r = ::poll(fds, 2, timeoutMs);
  if (revents) *revents = r > 0 ? fds[0].revents : 0;
  // A poll cut short by a signal counts as a timeout; any other poll failure counts as a wake, so
  // the caller stops waiting.
  if (r < 0) return errno == EINTR ? Wait::TimedOut : Wait::Woken;
  // A wake wins when the descriptor is ready at the same time.
  if (r > 0 && (fds[1].revents & POLLIN)) return Wait::Woken;
  return r == 0 ? Wait::TimedOut : Wait::Ready;
}

bool WakeableDescriptor::Pause(int timeoutMs) const {
  pollfd wake{wake_, POLLIN, 0};
  const int r = ::poll(&wake, 1, timeoutMs);
  // Only a signalled wake gives false; a timeout or a failed poll gives true.
  return !(r > 0 && (wake.revents & POLLIN));
}

}  // namespace rw
