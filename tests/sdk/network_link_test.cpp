// TCP handles against the virtual printer process: opening with and without
// status push mode, what the printer pushes, and how the link ends.
#include <gtest/gtest.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/manual_clock.h"
#include "rollwise.h"
#include "tests/support/manual_clock_run.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/netns.h"
#include "tests/support/vprinter_process.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;

// Port events arrive on library threads; the test waits for them here.
struct PortEvents {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<JX_HANDLE, std::string>> opened, failed;
  std::vector<int> failedReasons;  // the reason each open-failed callback finds
  std::vector<JX_HANDLE> closed;
  // The error value from each status callback, in arrival order.
  std::vector<uint64_t> errors;

  // Waits on cv until pred holds or the limit passes and returns pred's last result; pred is
  // re-evaluated on each notify from a callback.
  template <class Pred>
  bool WaitUntil(Pred pred, milliseconds limit) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, limit, pred);
  }
};
// Callbacks are plain functions, so they reach the current fixture's events through this pointer;
// it is set in SetUp before any subscription and cleared last in TearDown.
PortEvents *g_events = nullptr;

void OnOpened(JX_HANDLE h, const char *name, void *) {
  std::lock_guard lock(g_events->m);
  // A null name is stored as an empty string.
  g_events->opened.emplace_back(h, name ? name : "");
  g_events->cv.notify_all();
}
void OnFailed(JX_HANDLE h, const char *name, void *) {
  std::lock_guard lock(g_events->m);
  g_events->failed.emplace_back(h, name ? name : "");
  // Records the last error as seen inside the callback, which the handshake test compares with the
  // open's reason.
  g_events->failedReasons.push_back(rollwise_last_error());
  g_events->cv.notify_all();
}
void OnClosed(JX_HANDLE h, void *) {
  std::lock_guard lock(g_events->m);
  g_events->closed.push_back(h);
  g_events->cv.notify_all();
}
void OnStatus(JX_HANDLE, uint64_t error, uint64_t, void *) {
  std::lock_guard lock(g_events->m);
  g_events->errors.push_back(error);
  g_events->cv.notify_all();
}

class NetworkLink : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events = &events;
    JX_Port_AddOnPortOpenedEvent(OnOpened, nullptr);
    JX_Port_AddOnPortOpenFailedEvent(OnFailed, nullptr);
    JX_Port_AddOnPortClosedEvent(OnClosed, nullptr);
    JX_Printer_AddOnPrinterStatusEvent(OnStatus, nullptr);
  }
  void TearDown() override {
    // The handle is closed while OnClosed is still subscribed, so its closed event can still be
    // recorded.
    if (handle) JX_Port_Close(handle);
    JX_Port_RemoveOnPortOpenedEvent(OnOpened);
    JX_Port_RemoveOnPortOpenFailedEvent(OnFailed);
    JX_Port_RemoveOnPortClosedEvent(OnClosed);
    JX_Printer_RemoveOnPrinterStatusEvent(OnStatus);
    g_events = nullptr;
  }
  JX_HANDLE Open(rwtest::VPrinterProcess &vp, int push) {
    // The last argument turns status push mode on (1) or off (0); the connect time-out is 3000 ms.
    return JX_Port_OpenTcp(nullptr, "127.0.0.1", vp.TcpPort(), 3000, push);
  }
  // A connect completes before the printer has taken the connection in;
  // one answered request makes sure its control commands reach it.
  JX_HANDLE OpenServed(rwtest::VPrinterProcess &vp) {
    JX_HANDLE h = Open(vp, 0);
    if (h) {
      // A nonzero result means the printer answered, so it is serving this connection.
      EXPECT_NE(JX_Pos_QueryRTStatus(h, 2000), 0);
    }
    return h;
  }

  PortEvents events;
  JX_HANDLE handle = nullptr;
};

TEST_F(NetworkLink, OpensWithoutStatusPushAndCarriesBytesBothWays) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  handle = Open(vp, 0);
  ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_IsOpened(handle), 1);
  EXPECT_EQ(JX_Port_IsConnectionValid(handle), 1);
  EXPECT_TRUE(events.WaitUntil([&] { return events.opened.size() == 1; }, 2s));
  // The opened event names the handle and the address it was opened with.
  EXPECT_EQ(events.opened[0], std::make_pair(handle, std::string("127.0.0.1")));

  const uint8_t request[] = {0x10, 0x04, 0x01};
  ASSERT_EQ(JX_Port_Write(handle, request, 3, 1000), 3);
  uint8_t answer = 0;
  EXPECT_EQ(JX_Port_Read(handle, &answer, 1, 2000), 1);
  EXPECT_EQ(answer, 0x12);
  // The virtual printer must report all three request bytes received and processed.
  EXPECT_TRUE(vp.WaitForStatus("received=3 printed=3 buffered=0", 2000));
  // Without push mode nothing but answers ever arrives.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(JX_Port_Available(handle), 0);
}

TEST_F(NetworkLink, StatusPushHandshakeSucceedsAndPacketsStayOutOfTheRing) {
  // The virtual printer pushes status every 200 ms and reports error value 0x010203.
  rwtest::VPrinterProcess vp({"--push-interval", "200", "--error", "0x010203"});
  ASSERT_TRUE(vp.Ready());
  handle = Open(vp, 1);
  ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_IsConnectionValid(handle), 1);

  int first = 0, second = 0, third = 0;
  // Resolution info is already known when a push-mode open returns.
  EXPECT_EQ(JX_Printer_GetPrinterResolutionInfo(handle, &first, &second, &third), 1);
  EXPECT_EQ(std::vector<int>({first, second, third}), std::vector<int>({203, 72, 8}));
  // Type 0 (error byte 0) came before the open returned; type 6 (bytes 1
  // and 2) follows it.
  EXPECT_TRUE(events.WaitUntil([&] { return !events.errors.empty() && events.errors.back() == 0x010203u; }, 2s));
  uint64_t error = 0, info = 0, when = 0;
  EXPECT_EQ(JX_Printer_GetPrinterStatusInfo(handle, &error, &info, &when), 1);
  EXPECT_EQ(error, 0x010203u);
  // Bit 0 of info must be set while the error is reported.
  EXPECT_EQ(info & 0x01, 0x01u) << "an error stops the printer";
  EXPECT_GT(when, 0u);

  // Packets keep coming while a real-time answer travels between them; the
  // ring gets the answer and nothing else.
  std::this_thread::sleep_for(500ms);
  // Half a second of status packets has put nothing into the ring.
  EXPECT_EQ(JX_Port_Available(handle), 0);
  const uint8_t request[] = {0x10, 0x04, 0x04};
  ASSERT_EQ(JX_Port_Write(handle, request, 3, 1000), 3);
  uint8_t answer[4] = {};
  // Four bytes are asked for and one comes back: the ring held the answer and no packet bytes.
  EXPECT_EQ(JX_Port_Read(handle, answer, 4, 1000), 1);
  EXPECT_EQ(answer[0], 0x12);

  unsigned received = 0;
  // The predicate asks the library directly and is re-checked whenever a status callback notifies,
  // which the 200 ms pushes keep doing.
  ASSERT_TRUE(events.WaitUntil(
      [&] { return JX_Printer_GetPrinterReceivedInfo(handle, &received, nullptr) == 1 && received > 0; }, 2s));
  // 3 + 5 + 5 + 20 + 15 is 48 bytes at least.
  EXPECT_GE(received, 3u + 5 + 5 + 20 + 15) << "the printer counted the handshake and the request";
}

TEST_F(NetworkLink, HandshakeAgainstASilentPeerFailsTheOpen) {
  rwtest::VPrinterProcess vp({"--silent"});
  ASSERT_TRUE(vp.Ready());
  rw::ManualClock clock;
  int code = 0;
  std::string message;
  const auto took = rwtest::RunOnClock(clock, [&] {
    handle = Open(vp, 1);
    code = rollwise_last_error();
    message = rollwise_last_error_message();
  });
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(code, ROLLWISE_E_HANDSHAKE);
  // The message must name the six one-second rounds.
  EXPECT_NE(message.find("6 rounds of 1000 ms"), std::string::npos) << message;
  // Six rounds of one second; the port then closes at once, owing a
  // printer that never answered no goodbye.
  EXPECT_GE(took, 6000ms);
  // At most 6 ms beyond the six rounds: the port closes without waiting on the peer.
  EXPECT_LE(took, 6006ms);
  ASSERT_TRUE(events.WaitUntil([&] { return events.failed.size() == 1; }, 5s));
  // A failed open reports a null handle and the address it tried.
  EXPECT_EQ(events.failed[0], std::make_pair(JX_HANDLE{nullptr}, std::string("127.0.0.1")));
  EXPECT_EQ(events.failedReasons[0], ROLLWISE_E_HANDSHAKE) << "the open-failed callback finds the open's reason";
  EXPECT_TRUE(events.opened.empty());
  EXPECT_TRUE(events.closed.empty()) << "the automatic close is not given yet when the handshake fails";
}

// The link counts as alive for ten seconds after the last status packet,
// on the monotonic clock: the test moves that clock instead of waiting.
TEST_F(NetworkLink, LinkTurnsInvalidOnceThePrinterFallsSilent) {
  // Pushes every 100 ms keep the link valid until the printer goes silent.
  rwtest::VPrinterProcess vp({"--push-interval", "100"});
  ASSERT_TRUE(vp.Ready());
  handle = Open(vp, 1);
  ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
  rw::ManualClock clock;
  // A packet that comes now is stamped with the stopped clock's time, and
  // the ten seconds count from there.
  {
    std::unique_lock lock(events.m);
    const size_t seen = events.errors.size();
    // Waits for a packet newer than the clock's creation, so the ten seconds count from the
    // stopped clock's time.
    ASSERT_TRUE(events.cv.wait_for(lock, 5s, [&] { return events.errors.size() > seen; }));
  }
  // The "silent on" command stops the status pushes.
  ASSERT_EQ(vp.Control("silent on"), "ok");
  // Packets already on their way land now, on the stopped clock.
  std::this_thread::sleep_for(300ms);
  // 9990 ms after the last packet: still inside the ten seconds.
  clock.Advance(9990ms);
  EXPECT_EQ(JX_Port_IsConnectionValid(handle), 1) << "TCP links get ten seconds";
  // Now 10010 ms have passed, beyond the ten seconds.
  clock.Advance(20ms);
  EXPECT_EQ(JX_Port_IsConnectionValid(handle), 0);
  // An invalid link reports a time-out but leaves the handle open.
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_TIMEOUT);
  EXPECT_EQ(JX_Port_IsOpened(handle), 1);
  ASSERT_EQ(vp.Control("silent off"), "ok");
  // Once pushes resume, a fresh packet makes the link valid again; each status callback's notify
  // re-checks the predicate.
  EXPECT_TRUE(events.WaitUntil([&] { return JX_Port_IsConnectionValid(handle) == 1; }, 5s));
}

TEST_F(NetworkLink, PrinterHangingUpEndsReadsButKeepsTheHandle) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  // OpenServed makes sure the "hangup" command finds a connection the printer has already taken
  // in.
  handle = OpenServed(vp);
  ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
  ASSERT_EQ(vp.Control("hangup"), "ok");
  std::this_thread::sleep_for(300ms);
  uint8_t b;
  // A read after the hang-up returns 0 bytes and reports the link as closed.
  EXPECT_EQ(JX_Port_Read(handle, &b, 1, 200), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_CLOSED);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("closed its side of the link"), std::string::npos)
      << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_IsOpened(handle), 1);
  // No closed event arrives: the handle survives the hang-up.
  EXPECT_FALSE(events.WaitUntil([&] { return !events.closed.empty(); }, 300ms));
  // The first bytes still leave; the printer's reset to them ends writing.
  int written = 1;
  // Up to 100 single-byte writes, 10 ms apart, until one fails.
  for (int i = 0; i < 100 && written == 1; ++i) {
    written = JX_Port_Write(handle, "x", 1, 200);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(written, -1);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_CLOSED);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("closed the connection"), std::string::npos)
      << rollwise_last_error_message();
  auto start = Clock::now();
  EXPECT_EQ(JX_Port_Close(handle), 1);
  EXPECT_LT(Clock::now() - start, 1s) << "the printer has already closed its side";
  handle = nullptr;
}

TEST_F(NetworkLink, PrinterResettingClosesTheHandleOnce) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  // A local handle, so TearDown does not close it after the automatic close has.
  JX_HANDLE h = OpenServed(vp);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  ASSERT_EQ(vp.Control("reset"), "ok");
  ASSERT_TRUE(events.WaitUntil([&] { return events.closed.size() == 1; }, 3s));
  EXPECT_EQ(events.closed[0], h);
  // The automatic close drops the handle right after the event; only an
  // invalid handle makes JX_Port_Available fail.
  auto start = Clock::now();
  while (JX_Port_Available(h) != -1 && Clock::now() - start < 2s) std::this_thread::sleep_for(5ms);
  // Once Available returns -1, the handle is gone from the registry.
  EXPECT_EQ(JX_Port_Available(h), -1);
  EXPECT_EQ(JX_Port_IsOpened(h), 0);
  EXPECT_EQ(JX_Port_Close(h), 0) << "the handle is no longer valid";
  std::this_thread::sleep_for(200ms);
  // Another 200 ms bring no second closed event.
  EXPECT_EQ(events.closed.size(), 1u);
}

TEST_F(NetworkLink, ClosingGivesAPeerThatNeverClosesThreeSeconds) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  handle = Open(vp, 0);
  ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
  // The printer goes silent before the close, which makes the close wait out its full three
  // seconds.
  ASSERT_EQ(vp.Control("silent on"), "ok");
  rw::ManualClock clock;
  int closed = 0;
  const auto took = rwtest::RunOnClock(clock, [&] { closed = JX_Port_Close(handle); });
  // Cleared so that TearDown does not close the handle again.
  handle = nullptr;
  EXPECT_EQ(closed, 1);
  EXPECT_GE(took, 3000ms);
  // The close takes three seconds on the manual clock, plus at most 10 ms.
  EXPECT_LE(took, 3010ms);
  EXPECT_TRUE(events.WaitUntil([&] { return events.closed.size() == 1; }, 5s));
}

TEST_F(NetworkLink, HostNamesResolve) {
  // A root without /etc/hosts (a bare container) knows no "localhost".
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  // Without a resolvable "localhost" the test is skipped instead of failing.
  if (const int failed = getaddrinfo("localhost", nullptr, &hints, &found); failed != 0)
    GTEST_SKIP() << "this machine cannot resolve \"localhost\": " << gai_strerror(failed);
  freeaddrinfo(found);
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  handle = JX_Port_OpenTcp(nullptr, "localhost", vp.TcpPort(), 3000, 0);
  EXPECT_NE(handle, nullptr) << rollwise_last_error_message();
}

TEST_F(NetworkLink, UnknownHostFailsWithTheOpenFailedEvent) {
  // When RunInPrivateNetwork returns false the test ends without checks.
  if (!rwtest::RunInPrivateNetwork()) return;
  EXPECT_EQ(JX_Port_OpenTcp(nullptr, "no-such-printer.invalid", 9100, 2000, 0), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_NAME_NOT_RESOLVED);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("\"no-such-printer.invalid\" was not resolved: "),
            std::string::npos)
      << rollwise_last_error_message();
  ASSERT_TRUE(events.WaitUntil([&] { return events.failed.size() == 1; }, 2s));
  EXPECT_EQ(events.failed[0].second, "no-such-printer.invalid");
}

TEST_F(NetworkLink, RefusedAndMissingAddressesFail) {
  const int unused = rwtest::UnusedLoopbackPort(SOCK_STREAM);
  ASSERT_NE(unused, 0);
  // A refused port, a null address and an empty address: three failed opens, each expected to fire
  // the open-failed event.
  EXPECT_EQ(JX_Port_OpenTcp(nullptr, "127.0.0.1", unused, 1000, 0), nullptr);
  EXPECT_EQ(JX_Port_OpenTcp(nullptr, nullptr, 9100, 1000, 0), nullptr);
  EXPECT_EQ(JX_Port_OpenTcp(nullptr, "", 9100, 1000, 0), nullptr);
  EXPECT_TRUE(events.WaitUntil([&] { return events.failed.size() == 3; }, 2s));
  // A null handle's link is reported as not valid.
  EXPECT_EQ(JX_Port_IsConnectionValid(nullptr), 0);
}

}  // namespace
