// The descriptor under the serial and socket transports: a close ends a
// wait that has no time limit, takes the descriptor away from later calls,
// and leaves nothing behind that would end the waits of the next open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "port/posix/wakeable_descriptor.h"

namespace {

using namespace std::chrono;
using Wait = rw::WakeableDescriptor::Wait;

// A pipe whose read end nobody writes to: waiting on it never ends by itself.
struct QuietPipe {
  int fds[2] = {-1, -1};
  QuietPipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~QuietPipe() { ::close(fds[1]); }
  int TakeReadEnd() { return std::exchange(fds[0], -1); }
};

TEST(WakeableDescriptor, CloseEndsAnEndlessWaitAndReleasesTheDescriptorOnce) {
  QuietPipe pipe;
  const int fd = pipe.TakeReadEnd();
  rw::WakeableDescriptor d;
  ASSERT_TRUE(d.PrepareWake());
  d.Adopt(fd);

  auto waiting = std::async(std::launch::async, [&] { return d.With([&](int f) { return d.Poll(f, POLLIN, -1); }); });
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "nothing arrived, so the wait goes on";
  const auto start = steady_clock::now();
  d.BeginClose();
  ASSERT_EQ(waiting.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), Wait::Woken);
  EXPECT_LT(steady_clock::now() - start, 500ms);

  EXPECT_EQ(d.With([](int f) { return f; }), -1) << "calls no longer get the descriptor";
  EXPECT_TRUE(d.Release());
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
  EXPECT_FALSE(d.Release());
}

TEST(WakeableDescriptor, TheNextOpenWaitsAgain) {
  rw::WakeableDescriptor d;
  QuietPipe first, second;
  ASSERT_TRUE(d.PrepareWake());
  d.Adopt(first.TakeReadEnd());
  d.BeginClose();
  d.Release();

  // The wake-up of the last close must not end the first wait of this open.
  ASSERT_TRUE(d.PrepareWake());
  d.Adopt(second.TakeReadEnd());
  EXPECT_EQ(d.With([&](int f) { return d.Poll(f, POLLIN, 50); }), Wait::TimedOut);
  ASSERT_EQ(::write(second.fds[1], "x", 1), 1);
  EXPECT_EQ(d.With([&](int f) { return d.Poll(f, POLLIN, 1000); }), Wait::Ready);
}

}  // namespace
