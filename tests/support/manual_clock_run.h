// Runs code that waits on the library's clock without waiting in real
// time: the code runs on a thread of its own while the test moves the
// clock to each deadline the code sleeps until.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "base/manual_clock.h"

namespace rwtest {

// Returns how far the clock moved while `fn` ran: the time `fn` waited.
template <class Fn>
std::chrono::milliseconds RunOnClock(rw::ManualClock &clock, Fn &&fn) {
  const auto before = clock.Moved();
  std::atomic<bool> done{false};
  std::thread runner([&] {
    fn();
    done.store(true);
  });
  while (!done.load()) clock.AdvanceToNextDeadline(std::chrono::milliseconds(20));
  runner.join();
  return clock.Moved() - before;
}

}  // namespace rwtest
