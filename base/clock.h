// The library's clocks. Every time-out, window and pause is measured on the
// monotonic clock below, so that setting the calendar never ends or
// stretches one; the calendar clock gives only the time stamps that status
// records report. A test may drive the monotonic clock by hand
// (base/manual_clock.h): every deadline and every wait then follows it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rw {

using MonoTime = std::chrono::steady_clock::time_point;

namespace clock_detail {
// Set while a test drives the clock; the time it has reached.
extern std::atomic<bool> manual;
extern std::atomic<int64_t> manualNs;
}  // namespace clock_detail

// Now, on the monotonic clock (or the test's).
inline MonoTime Now() {
  if (clock_detail::manual.load(std::memory_order_relaxed))
    return MonoTime(std::chrono::nanoseconds(clock_detail::manualNs.load(std::memory_order_acquire)));
  return std::chrono::steady_clock::now();
}

inline uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(Now().time_since_epoch()).count());
}

// Milliseconds since 1970-01-01 00:00 UTC, for time stamps only.
inline uint64_t EpochMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// A time-out that starts when the deadline is made. Loops differ in which
// millisecond ends them, and each keeps its own: Reached holds once the
// whole time-out has elapsed, Exceeded only once more than that has.
class Deadline {
 public:
  explicit Deadline(uint64_t limitMs) : start_(MonotonicMs()), limit_(limitMs) {}

  // The transports read a time-out of 0 as no limit at all.
  static Deadline ZeroMeansNever(unsigned timeoutMs) {
    Deadline d(timeoutMs);
    d.never_ = timeoutMs == 0;
    return d;
  }

  uint64_t ElapsedMs() const { return MonotonicMs() - start_; }
  bool Reached() const { return !never_ && ElapsedMs() >= limit_; }
  bool Exceeded() const { return !never_ && ElapsedMs() > limit_; }
  // What is left, at least 1 ms so that the device still gets one try; 0
  // (no limit) when there is none.
  unsigned LeftMs() const {
    if (never_) return 0;
    const uint64_t spent = ElapsedMs();
    return spent >= limit_ ? 1u : static_cast<unsigned>(limit_ - spent);
  }
  // The moments a wait for this deadline ends at: when Reached first
  // holds, or when Exceeded does; far away when there is no limit.
  MonoTime ReachedAt() const { return At(limit_); }
  MonoTime ExceededAt() const { return At(limit_ + 1); }

 private:
  MonoTime At(uint64_t afterMs) const {
    return never_ ? MonoTime::max() : MonoTime(std::chrono::milliseconds(start_ + afterMs));
  }

  uint64_t start_;
  uint64_t limit_;
  bool never_ = false;
};

}  // namespace rw
