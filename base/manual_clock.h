// A monotonic clock that a test moves by hand. While one exists, the
// library's Now() is its time, every deadline is counted on it, and every
// wait on an EventCount ends when the clock passes its deadline, not
// before: a test of a six-second handshake moves the clock six seconds
// instead of sleeping them. Only waits on descriptors (sockets, devices)
// still run on real time.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/clock.h"

namespace rw {

class EventCount;

class ManualClock {
 public:
  // Starts at the real monotonic time, so time stamps taken before and
  // after stay in order.
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock &) = delete;
  ManualClock &operator=(const ManualClock &) = delete;

  void Advance(std::chrono::milliseconds by);
  // Waits (in real time, up to `limit`) until some thread sleeps on the
  // clock in a timed wait and the sleepers have stayed the same for
  // `settle` of real time (an answer on its way from another process gets
  // that long to arrive), then moves the clock to the earliest deadline
  // of the sleepers, ending that wait. False when nobody slept. A test
  // calls it until the code under test is done: the clock then has moved
  // exactly as far as that code waited.
  bool AdvanceToNextDeadline(std::chrono::milliseconds limit = std::chrono::milliseconds(50),
                             std::chrono::milliseconds settle = std::chrono::milliseconds(20));
  // How far the clock has been moved since it was made.
  std::chrono::milliseconds Moved() const;

  // For EventCount: a sleeper registers for the time of its sleep, under
  // the number Enter gives it.
  static uint64_t Enter(EventCount *sleeper, MonoTime until);
  static void Leave(uint64_t entry);

 private:
  int64_t startNs_;
};

}  // namespace rw
