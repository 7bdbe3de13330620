// Linux: a sleeper waits on the count's own word with a futex, so a
// Notify is one system call that wakes it, with no lock on either side.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "base/event_count.h"

namespace rw {
namespace {

// The word a futex waits on: the count's own 32 bits (std::atomic of a
// 32-bit integer is that integer in memory on Linux).
uint32_t *Word(std::atomic<uint32_t> &count) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  return reinterpret_cast<uint32_t *>(&count);
}

}  // namespace

void EventCount::SleepOnCount(uint32_t seen, MonoTime until) {
  // FUTEX_WAIT_BITSET takes an absolute time on CLOCK_MONOTONIC, the
  // steady clock's own, and returns at once if the word no longer holds
  // `seen`.
  timespec at{};
  timespec *deadline = nullptr;
  if (until != MonoTime::max()) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count();
    at.tv_sec = static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    deadline = &at;
  }
  while (Current() == seen) {
    if (syscall(SYS_futex, Word(count_), FUTEX_WAIT_BITSET_PRIVATE, seen, deadline, nullptr,
                FUTEX_BITSET_MATCH_ANY) != 0 &&
        errno == ETIMEDOUT)
      return;
  }
}

void EventCount::WakeCountSleepers() {
  syscall(SYS_futex, Word(count_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace rw
