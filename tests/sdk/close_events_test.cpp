// The closed event: once per close wherever the close comes from, even
// while the open is still running, and never from a library thread after
// the program has returned from main.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "sdk/open_sequence.h"
#include "support/loopback_peer.h"
#include "support/pty_port.h"

extern char **environ;

namespace {

using namespace std::chrono;
using rwtest::LoopbackPeer;

std::mutex g_mutex;
std::map<JX_HANDLE, int> g_closed;
std::atomic<bool> g_closeOnReceive{false};

void CountClosed(JX_HANDLE h, void *) {
  std::lock_guard lock(g_mutex);
  ++g_closed[h];
}

void CloseOnReceive(JX_HANDLE h, const unsigned char *, int, void *) {
  if (g_closeOnReceive.load()) JX_Port_Close(h);
}

int ClosedCount(JX_HANDLE h) {
  std::lock_guard lock(g_mutex);
  auto it = g_closed.find(h);
  return it == g_closed.end() ? 0 : it->second;
}

template <class Pred>
bool Eventually(Pred pred, milliseconds limit = 2s) {
  const auto until = steady_clock::now() + limit;
  while (!pred()) {
    if (steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct CloseCase {
  const char *name;
  LoopbackPeer::OnAccept peer;
  bool receivedCallbackCloses;
};

void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }

class ClosedEvents : public ::testing::Test {
 protected:
  void SetUp() override { JX_Port_AddOnPortClosedEvent(CountClosed, nullptr); }
  void TearDown() override { JX_Port_RemoveOnPortClosedEvent(CountClosed); }
};

class AutomaticClose : public ClosedEvents, public ::testing::WithParamInterface<CloseCase> {
 protected:
  void SetUp() override {
    ClosedEvents::SetUp();
    JX_Port_AddOnPortReceivedEvent(CloseOnReceive, nullptr);
    g_closeOnReceive = GetParam().receivedCallbackCloses;
  }
  void TearDown() override {
    g_closeOnReceive = false;
    JX_Port_RemoveOnPortReceivedEvent(CloseOnReceive);
    ClosedEvents::TearDown();
  }
};

// The printer speaks (or drops the link) the moment it accepts, so the
// close often comes while JX_Port_OpenTcp is still running.
TEST_P(AutomaticClose, ClosedFiresOnceForEveryOpenAndTheHandleEnds) {
  LoopbackPeer peer(GetParam().peer, "\x10\x04\x01\x02\x03");
  ASSERT_NE(peer.Port(), 0);
  std::vector<JX_HANDLE> handles;
  for (int i = 0; i < 40; ++i) {
    JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", peer.Port(), 2000, 0);
    if (h == nullptr) {
      // A link reset while the port opens fails the open itself.
      EXPECT_EQ(GetParam().peer, LoopbackPeer::OnAccept::Reset) << "open " << i;
      continue;
    }
    handles.push_back(h);
    EXPECT_TRUE(Eventually([&] { return ClosedCount(h) >= 1; })) << "no closed event for open " << i;
    EXPECT_TRUE(Eventually([&] { return JX_Port_Available(h) == -1; })) << "open " << i << " left its handle alive";
  }
  std::this_thread::sleep_for(50ms);
  for (JX_HANDLE h : handles) EXPECT_EQ(ClosedCount(h), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, AutomaticClose,
    ::testing::Values(CloseCase{"ReceivedCallbackCloses", LoopbackPeer::OnAccept::Greet, true},
                      CloseCase{"PrinterResetsTheLink", LoopbackPeer::OnAccept::Reset, false}),
    [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

// The device goes away at the two points of an open where nobody holds a
// token yet: while the port itself opens, and after it opened but before
// the handle is registered.
TEST_F(ClosedEvents, DeviceLostWhileOpeningStillEndsTheHandle) {
  for (bool insidePortOpen : {true, false}) {
    SCOPED_TRACE(insidePortOpen ? "inside the port open" : "before registration");
    rwtest::PtyDevice dev;
    auto loseDevice = [&](rw::Handle &h) {
      dev.Hangup();
      EXPECT_TRUE(Eventually([&] { return !h.port->IsOpened(); }));
    };
    rw::OpenRequest req;
    req.kind = rw::kKindSerial;
    req.announced = true;
    req.openPort = [&](rw::Handle &h) {
      auto port = std::make_unique<rwtest::PtyPort>();
      if (!port->Open(dev.slavePath.c_str())) return false;
      h.port = std::move(port);
      if (insidePortOpen) loseDevice(h);
      return true;
    };
    if (!insidePortOpen) req.afterOpen = loseDevice;
    JX_HANDLE h = rw::FinishPortOpen(rw::RunOpenSequence(req), dev.slavePath.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(Eventually([&] { return JX_Port_Available(h) == -1; })) << "the handle outlived its device";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ClosedCount(h), 1);
  }
}

// Runs the program once; its wait status.
int RunCloseThenExit(int port, const char *mode) {
  std::string portText = std::to_string(port);
  char *argv[] = {const_cast<char *>(CLOSE_THEN_EXIT), portText.data(), const_cast<char *>(mode), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, CLOSE_THEN_EXIT, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A program that closes its handle and returns from main must end
// cleanly every time: with port events subscribed, library threads are
// still at work while the process tears down. The fault this guards
// against struck about once in a thousand exits, so the programs run in
// several lanes at once: more runs in the time, and a busier machine makes
// the exit path race more. Sanitizer builds start each program many times
// slower and make fewer runs.
TEST(ProgramExit, CloseThenReturnFromMainEndsCleanly) {
#if defined(ROLLWISE_SANITIZED)
  constexpr int kRuns = 600;
#else
  constexpr int kRuns = 2000;
#endif
  constexpr int kLanes = 4;
  std::atomic<bool> failed{false};
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane) {
    lanes.emplace_back([&, lane] {
      // A peer of its own: each serves one connection at a time.
      LoopbackPeer peer(LoopbackPeer::OnAccept::Greet, "hi");
      if (peer.Port() == 0) {
        ADD_FAILURE() << "lane " << lane << " has no peer";
        return;
      }
      for (int run = lane; run < kRuns && !failed.load(); run += kLanes) {
        const char *mode = run % 2 ? "plain" : "events";
        const int status = RunCloseThenExit(peer.Port(), mode);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          failed = true;
          ADD_FAILURE() << mode << " run " << run << " ended with "
                        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                : "status " + std::to_string(WEXITSTATUS(status)));
        }
      }
    });
  }
  for (auto &t : lanes) t.join();
}

}  // namespace
