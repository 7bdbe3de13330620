// Millisecond clocks: a monotonic one for time-outs and the wall clock for
// the time stamps that status records report.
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

// The composite operations give up only after ceil(timeout / 1000) whole
// seconds, the resolution callers have always been given.
inline uint64_t WholeSecondsLimitMs(unsigned timeoutMs) {
  return (static_cast<uint64_t>(timeoutMs) + 999) / 1000 * 1000;
}

// What is left of a time-out that started at `startMs`, at least 1 ms so
// that the device still gets one try; 0 (no limit) stays 0.
inline unsigned TimeLeftMs(unsigned timeoutMs, uint64_t startMs) {
  if (timeoutMs == 0) return 0;
  const uint64_t spent = MonotonicMs() - startMs;
  return spent >= timeoutMs ? 1u : static_cast<unsigned>(timeoutMs - spent);
}

}  // namespace rw
