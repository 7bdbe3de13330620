// The deadline every time-out loop ends on: which millisecond ends it, and
// what a time-out of 0 means to each kind of caller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/clock.h"

namespace {

using namespace std::chrono_literals;

TEST(Deadline, EndsOnTheMillisecondEachLoopExpects) {
  struct Case {
    const char *name;
    std::function<rw::Deadline()> make;
    std::chrono::milliseconds after;  // how long before the deadline is asked
    bool reached, exceeded;
    unsigned leftAtMost, leftAtLeast;
  };
  const Case cases[] = {
      // A literal 0 is over as soon as a millisecond has passed.
      {"zero", [] { return rw::Deadline(0); }, 3ms, true, true, 1, 1},
      // The transports' 0 never ends and leaves the device without a limit.
      {"no limit", [] { return rw::Deadline::ZeroMeansNever(0); }, 3ms, false, false, 0, 0},
      {"a limit the transports read", [] { return rw::Deadline::ZeroMeansNever(60000); }, 0ms, false, false, 60000,
       59000},
      {"running", [] { return rw::Deadline(60000); }, 0ms, false, false, 60000, 59000},
      // Spent, yet the device still gets one try.
      {"spent", [] { return rw::Deadline(1); }, 5ms, true, true, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const rw::Deadline d = c.make();
    std::this_thread::sleep_for(c.after);
    EXPECT_EQ(d.Reached(), c.reached);
    EXPECT_EQ(d.Exceeded(), c.exceeded);
    EXPECT_LE(d.LeftMs(), c.leftAtMost);
    EXPECT_GE(d.LeftMs(), c.leftAtLeast);
  }
}

}  // namespace
