// The lock behind a port's write turn: a flag taken by compare-and-swap,
// with an event count for whoever waits for it. A turn that is free costs
// one atomic operation and no clock reading; only a caller that must wait
// sets itself a deadline.
#pragma once

#include <atomic>

#include "base/event_count.h"

namespace rw {

class WriteTurnMutex {
 public:
  bool try_lock() {
    bool free = false;
    return taken_.compare_exchange_strong(free, true, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void lock() { freed_.Await(MonoTime::max(), [&] { return try_lock(); }); }
  bool try_lock_until(MonoTime until) { return try_lock() || freed_.Await(until, [&] { return try_lock(); }); }
  void unlock() {
    taken_.store(false, std::memory_order_release);
    freed_.Notify();
  }

 private:
  std::atomic<bool> taken_{false};
  EventCount freed_;
};

}  // namespace rw
