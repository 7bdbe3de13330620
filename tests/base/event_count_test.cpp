// The one wait primitive and the clock tests drive: no change is lost
// between a waiter's look and its sleep, a deadline ends a wait, and a
// moved clock ends exactly the waits it passes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/clock.h"
#include "base/event_count.h"
#include "base/manual_clock.h"

namespace {

using namespace std::chrono_literals;

// Two threads hand a token back and forth through one event count. A
// change lost between a look and a sleep would leave both asleep until
// the (generous) deadline, and the exchange would fall short.
TEST(EventCount, NoChangeIsLostBetweenLookAndSleep) {
  rw::EventCount e;
  std::atomic<int> token{0};
  constexpr int kTurns = 20000;
  auto play = [&](int me) {
    for (int turn = me; turn < kTurns; turn += 2) {
      if (!e.Await(rw::Now() + 10s, [&] { return token.load() == turn; })) return;
      token.store(turn + 1);
      e.Notify();
    }
  };
  std::thread a(play, 0), b(play, 1);
  a.join();
  b.join();
  EXPECT_EQ(token.load(), kTurns);
}

TEST(EventCount, TheDeadlineEndsAWaitAndAChangeEndsItAtOnce) {
  rw::EventCount e;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(e.WaitUntil(e.Current(), rw::Now() + 30ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

  const uint32_t seen = e.Current();
  std::thread notifier([&] { e.Notify(); });
  EXPECT_TRUE(e.WaitUntil(seen, rw::Now() + 60s));
  notifier.join();
  // A count that already moved is no reason to sleep.
  EXPECT_TRUE(e.WaitUntil(seen, rw::Now() + 60s));
}

TEST(ManualClock, WaitsEndWhenTheClockPassesTheirDeadlineAndNotBefore) {
  rw::ManualClock clock;
  rw::EventCount e;
  const rw::Deadline hour(3600 * 1000);
  std::atomic<bool> ended{false};
  std::thread waiter([&] {
    e.WaitUntil(e.Current(), hour.ExceededAt());
    ended = true;
  });
  clock.Advance(59min);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(ended.load()) << "an hour's wait outlived 59 minutes";
  EXPECT_FALSE(hour.Reached());
  ASSERT_TRUE(clock.AdvanceToNextDeadline(5s));
  waiter.join();
  EXPECT_TRUE(hour.Exceeded());
  EXPECT_EQ(clock.Moved(), 3600001ms) << "the clock moved to the deadline, no further";
}

TEST(ManualClock, PausesFollowTheClock) {
  rw::ManualClock clock;
  std::atomic<bool> done{false};
  std::thread pauser([&] {
    for (int i = 0; i < 3; ++i) rw::PauseFor(500ms);
    done = true;
  });
  while (!done) clock.AdvanceToNextDeadline(50ms);
  pauser.join();
  EXPECT_EQ(clock.Moved(), 1500ms);
}

}  // namespace
