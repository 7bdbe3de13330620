// Millisecond clocks: a monotonic one that every time-out is measured on,
// and the wall clock for the time stamps that status records report.
#pragma once

#include <chrono>
#include <cstdint>

namespace rw {

inline uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Milliseconds since 1970-01-01 00:00 UTC.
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

 private:
  uint64_t start_;
  uint64_t limit_;
  bool never_ = false;
};

}  // namespace rw
