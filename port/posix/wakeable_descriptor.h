// A device or socket descriptor that a close can interrupt: the descriptor,
// an eventfd that every wait on it also watches, and the close handshake
// that releases the descriptor only once no call is using it. Linux does
// not end a blocked read or poll when another thread closes the
// descriptor, so closing wakes the waits instead and then takes the
// descriptor away.
#pragma once

#include <algorithm>
#include <atomic>
#include <shared_mutex>

namespace rw {

class WakeableDescriptor {
 public:
  enum class Wait { Ready, TimedOut, Woken };

  WakeableDescriptor() = default;
  WakeableDescriptor(const WakeableDescriptor &) = delete;
  WakeableDescriptor &operator=(const WakeableDescriptor &) = delete;
  ~WakeableDescriptor();

  // Before a descriptor is adopted: makes the wake-up descriptor (once) and
  // forgets a wake-up left from the last close. False when the system
  // refuses one.
  bool PrepareWake();
  // Takes ownership of `fd`, closing one still held, and ends any close.
  void Adopt(int fd);
  // Ends every wait on the descriptor at once.
  void Wake();
  // A close begins: calls get -1 from now on, and every wait ends.
  void BeginClose();
  bool Closing() const { return closing_.load(); }
  // Closes the descriptor once no call holds it; true when one was open.
  bool Release();

  // Runs fn(fd) while the descriptor cannot be released underneath; fd is
  // -1 once it is, or while a close is under way.
  template <class Fn>
  auto With(Fn &&fn) {
    std::shared_lock lock(lock_);
    return fn(closing_.load() ? -1 : fd_);
  }

  // Waits up to `timeoutMs` (-1: no limit) for `events` on `fd`, which a
  // call holds through With. Woken by Wake or BeginClose, and on a failed
  // poll; a signal counts as the time running out. `revents` receives what
  // happened on `fd`.
  Wait Poll(int fd, short events, int timeoutMs, short *revents = nullptr) const;
  // Waits `timeoutMs` on nothing but the wake-up: for a device that has no
  // way to say when it has input. False when woken.
  bool Pause(int timeoutMs) const;
  // The poll time-out for what is left of `deadline` (-1: no limit).
  static int PollTimeout(unsigned leftMs) { return leftMs == 0 ? -1 : static_cast<int>(std::min(leftMs, 0x7FFFFFFFu)); }

 private:
  int fd_ = -1;
  int wake_ = -1;
  std::atomic<bool> closing_{false};
  std::shared_mutex lock_;
};

}  // namespace rw
