#include "base/manual_clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/event_count.h"
#include "base/never_destroyed.h"

namespace rw {

namespace clock_detail {
std::atomic<bool> manual{false};
std::atomic<int64_t> manualNs{0};
}  // namespace clock_detail

namespace {

// The threads sleeping in timed waits while the clock is manual. A move of
// the clock wakes them under this lock, so none can leave (and its event
// count go) while it is being woken.
struct SleeperList {
  std::mutex mutex;
  std::condition_variable changed;
  struct Entry {
    uint64_t number;
    EventCount *sleeper;
    MonoTime until;
  };
  std::vector<Entry> list;
  uint64_t next = 0;
};

SleeperList &AllSleepers() {
  static NeverDestroyed<SleeperList> sleepers;
  return sleepers.Get();
}

void WakeAll() {
  SleeperList &s = AllSleepers();
  std::lock_guard lock(s.mutex);
  for (auto &entry : s.list) entry.sleeper->Wake();
}

}  // namespace

// On a whole millisecond, so that deadlines made on it move it by whole
// milliseconds.
ManualClock::ManualClock()
    : startNs_(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count() *
               1000000) {
  clock_detail::manualNs.store(startNs_);
  clock_detail::manual.store(true);
}

// Sleepers left go back to the real clock.
ManualClock::~ManualClock() {
  clock_detail::manual.store(false);
  WakeAll();
}

void ManualClock::Advance(std::chrono::milliseconds by) {
  clock_detail::manualNs.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(by).count());
  WakeAll();
}

bool ManualClock::AdvanceToNextDeadline(std::chrono::milliseconds limit, std::chrono::milliseconds settle) {
  SleeperList &s = AllSleepers();
  std::unique_lock lock(s.mutex);
  auto numbers = [&] {
    std::vector<uint64_t> n;
    for (auto &entry : s.list) n.push_back(entry.number);
    return n;
  };
  for (;;) {
    if (!s.changed.wait_for(lock, limit, [&] { return !s.list.empty(); })) return false;
    const std::vector<uint64_t> sleeping = numbers();
    // Settled when nobody came or went during `settle`.
    if (!s.changed.wait_for(lock, settle, [&] { return numbers() != sleeping; })) break;
  }
  MonoTime earliest = MonoTime::max();
  for (auto &entry : s.list) earliest = std::min(earliest, entry.until);
  const int64_t to = std::chrono::duration_cast<std::chrono::nanoseconds>(earliest.time_since_epoch()).count();
  int64_t now = clock_detail::manualNs.load();
  while (now < to && !clock_detail::manualNs.compare_exchange_weak(now, to)) {
  }
  for (auto &entry : s.list) entry.sleeper->Wake();
  return true;
}

std::chrono::milliseconds ManualClock::Moved() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::nanoseconds(clock_detail::manualNs.load() - startNs_));
}

uint64_t ManualClock::Enter(EventCount *sleeper, MonoTime until) {
  SleeperList &s = AllSleepers();
  std::lock_guard lock(s.mutex);
  const uint64_t number = ++s.next;
  s.list.push_back({number, sleeper, until});
  s.changed.notify_all();
  return number;
}

void ManualClock::Leave(uint64_t number) {
  SleeperList &s = AllSleepers();
  std::lock_guard lock(s.mutex);
  auto it = std::find_if(s.list.begin(), s.list.end(), [&](auto &entry) { return entry.number == number; });
  if (it != s.list.end()) s.list.erase(it);
  s.changed.notify_all();
}

}  // namespace rw
