// The end of a search or an Airkiss run, counted in whole seconds of the
// calendar clock: started at some moment of second S, the run ends once
// the calendar has passed second S + seconds, so it lasts between
// `seconds` and one second more. The seconds are counted from the clock's
// phase at the start on the monotonic clock, so setting the calendar
// clock during a run neither ends nor stretches it.
#pragma once

#include <cstdint>

#include "base/clock.h"

namespace rw {

class WholeSecondDeadline {
 public:
  // ceil(timeoutMs / 1000) seconds.
  explicit WholeSecondDeadline(unsigned timeoutMs)
      : seconds_((uint64_t{timeoutMs} + 999) / 1000), phaseMs_(EpochMs() % 1000), startMs_(MonotonicMs()) {}

  bool Passed() const { return (phaseMs_ + MonotonicMs() - startMs_) / 1000 > seconds_; }

 private:
  uint64_t seconds_;
  uint64_t phaseMs_;
  uint64_t startMs_;
};

}  // namespace rw
