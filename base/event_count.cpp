#include "base/event_count.h"

#include <thread>

#include "base/manual_clock.h"
#include "base/never_destroyed.h"

namespace rw {

// The count moves before the sleepers are looked at, and a sleeper is
// counted before it looks at the count (both sequentially consistent): so
// either the sleeper sees the new count, or this sees the sleeper and
// passes through its mutex, which it holds from its look until it sleeps.
void EventCount::Notify() {
  count_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) Wake();
}

void EventCount::Wake() {
  WakeCountSleepers();
  // The mutex and the condition only when someone sleeps on them: on
  // Linux every real-clock sleeper is on the count, and the firmware
  // update's worker passes here once per acknowledgement.
  if (conditionSleepers_.load(std::memory_order_seq_cst) == 0) return;
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

bool EventCount::WaitUntil(uint32_t seen, MonoTime until, std::chrono::microseconds spin) {
  if (Current() != seen) return true;
  if (spin.count() > 0 && !clock_detail::manual.load(std::memory_order_relaxed)) {
    const auto end = std::chrono::steady_clock::now() + spin;
    do {
      std::this_thread::yield();
      if (Current() != seen) return true;
    } while (std::chrono::steady_clock::now() < end);
  }
  return SleepUntil(seen, until);
}

bool EventCount::SleepUntil(uint32_t seen, MonoTime until) {
  // Counted before the look at the count, so a Notify after the look
  // either finds this sleeper or changed the count it sleeps on.
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  bool changed;
  if (until != MonoTime::max() && clock_detail::manual.load(std::memory_order_acquire)) {
    changed = SleepOnCondition(seen, until);
  } else {
    SleepOnCount(seen, until);
    changed = Current() != seen;
  }
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  return changed;
}

bool EventCount::SleepOnCondition(uint32_t seen, MonoTime until) {
  const bool timed = until != MonoTime::max();
  const bool manual = timed && clock_detail::manual.load(std::memory_order_acquire);
  // Counted before the look under the mutex, so a Wake after the look
  // finds this sleeper.
  conditionSleepers_.fetch_add(1, std::memory_order_seq_cst);
  const uint64_t entry = manual ? ManualClock::Enter(this, until) : 0;
  bool changed = false;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (Current() != seen) {
        changed = true;
        break;
      }
      if (!timed) {
        changed_.wait(lock);
      } else if (clock_detail::manual.load(std::memory_order_acquire)) {
        // The test's clock: only its moves (which wake every sleeper) end
        // the wait.
        if (Now() >= until) break;
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, until) == std::cv_status::timeout) {
        changed = Current() != seen;
        break;
      }
    }
  }
  if (manual) ManualClock::Leave(entry);
  conditionSleepers_.fetch_sub(1, std::memory_order_seq_cst);
  return changed;
}

void PauseUntil(MonoTime until) {
  // Nothing ever notifies it: only the clock ends the pause.
  static NeverDestroyed<EventCount> never;
  EventCount &e = never.Get();
  while (Now() < until) e.WaitUntil(e.Current(), until);
}

}  // namespace rw
