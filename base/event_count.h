// The one way the library waits for something that is not a descriptor: an
// event count. Whoever changes what others may wait for bumps the count;
// a waiter reads the count, looks at what it waits for, and sleeps only
// while the count still holds what it read, so no change between its look
// and its sleep is missed. Deadlines are on the library's clock
// (base/clock.h), so a test that drives the clock ends the waits it
// passes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/clock.h"

namespace rw {

class EventCount {
 public:
  EventCount() = default;
  EventCount(const EventCount &) = delete;
  EventCount &operator=(const EventCount &) = delete;

  uint32_t Current() const { return count_.load(std::memory_order_seq_cst); }
  // Something changed: every waiter looks again. Costs two atomic
  // operations when nobody waits.
  void Notify();

  // Sleeps while the count is still `seen`, until `until` at the latest.
  // False when the time came first. `spin` is how long to keep looking
  // before sleeping at all: an answer that follows a request within
  // microseconds comes sooner than a sleeping thread wakes.
  bool WaitUntil(uint32_t seen, MonoTime until, std::chrono::microseconds spin = std::chrono::microseconds(0));

  // Waits until `ready()` holds (true) or `until` comes (false; `ready` is
  // asked once more then). `ready` runs on the waiting thread, before each
  // sleep and after each change.
  template <class Ready>
  bool Await(MonoTime until, Ready ready, std::chrono::microseconds spin = std::chrono::microseconds(0)) {
    for (;;) {
      const uint32_t seen = Current();
      if (ready()) return true;
      if (!WaitUntil(seen, until, spin)) return ready();
    }
  }

  // Wakes every sleeper without counting a change (the test clock moved).
  void Wake();

 private:
  bool SleepUntil(uint32_t seen, MonoTime until);
  // Sleeps on the mutex and condition variable: on the test clock, whose
  // moves change no count, and wherever the system has no cheaper wait.
  bool SleepOnCondition(uint32_t seen, MonoTime until);
  // Sleeps on the count itself where the system can (a futex on Linux:
  // a wake costs one system call and no lock, which matters on the
  // firmware update's path of one wake per acknowledgement), else on the
  // condition. Returns at once if the count moved; may return early.
  void SleepOnCount(uint32_t seen, MonoTime until);
  void WakeCountSleepers();

  std::atomic<uint32_t> count_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<int> conditionSleepers_{0};  // those of sleepers_ on the condition
  std::mutex mutex_;
  std::condition_variable changed_;
};

// Pauses the calling thread until `until`, on the library's clock. For the
// pauses that nothing can end early (retries before a handle exists).
void PauseUntil(MonoTime until);
inline void PauseFor(std::chrono::milliseconds ms) { PauseUntil(Now() + ms); }

}  // namespace rw
