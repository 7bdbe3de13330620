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

}  // namespace rw
