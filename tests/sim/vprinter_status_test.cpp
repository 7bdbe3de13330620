// The virtual printer's named states, seen the three ways a host can look:
// the real-time status bytes, the pushed status words and the status event.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "rollwise.h"
#include "support/vprinter_process.h"

namespace {

using namespace std::chrono_literals;

// kFixed holds the bits set in every real-time status byte. Realtime ORs them into each of the
// four answers and packs rt1 lowest to rt4 highest, so Realtime(0, 0, 0, 0) is kFixed in all four
// bytes.
constexpr unsigned kFixed = ROLLWISE_RT_FIXED_BITS;

unsigned Realtime(unsigned rt1, unsigned rt2, unsigned rt3, unsigned rt4) {
  return (kFixed | rt1) | (kFixed | rt2) << 8 | (kFixed | rt3) << 16 | (kFixed | rt4) << 24;
}

// The last status event of the handle under test.
struct StatusEvents {
  // The mutex guards every field, since On may run on another thread while the test waits.
  std::mutex mutex;
  std::condition_variable changed;
  // Set by Open; events for any other handle are ignored.
  JX_HANDLE handle = nullptr;
  uint64_t error = 0, info = 0;
  // Counts events of this handle, so WaitFor never accepts the zero words held before the first
  // event.
  int count = 0;

  // Registered in SetUp with this object as self; it stores the latest words and wakes WaitFor.
  static void On(JX_HANDLE h, uint64_t error, uint64_t info, void *self) {
    auto *e = static_cast<StatusEvents *>(self);
    std::lock_guard lock(e->mutex);
    if (h != e->handle) return;
    e->error = error;
    e->info = info;
    ++e->count;
    e->changed.notify_all();
  }
  // True once an event reported these words (the data-waiting bit aside).
  bool WaitFor(uint64_t wantError, uint64_t wantInfo) {
    std::unique_lock lock(mutex);
    // Only the latest stored words are tested, on each wake, for up to 3 s; a matching event later
    // overwritten by a different one does not count.
    return changed.wait_for(lock, 3s, [&] {
      return count > 0 && error == wantError && (info & ~ROLLWISE_INFO_DATA_WAITING) == wantInfo;
    });
  }
};

class PrinterStatus : public testing::Test {
 protected:
  // Each test registers the callback before opening a handle, so no event of that handle is
  // missed; 1 is the success result.
  void SetUp() override { ASSERT_EQ(JX_Printer_AddOnPrinterStatusEvent(&StatusEvents::On, &events), 1); }
  void TearDown() override {
    if (handle) JX_Port_Close(handle);
    JX_Printer_RemoveOnPrinterStatusEvent(&StatusEvents::On);
  }
  void Open(rwtest::VPrinterProcess &vp, int push) {
    handle = JX_Port_OpenTcp(nullptr, "127.0.0.1", vp.TcpPort(), 3000, push);
    // Set under the mutex so On compares against the new handle; events before this assignment do
    // not match and are dropped.
    std::lock_guard lock(events.mutex);
    events.handle = handle;
  }
  // The words the getter returns once they settled on these values.
  bool GetterShows(uint64_t wantError, uint64_t wantInfo) {
    uint64_t error = 0, info = 0;
    // Polls every 10 ms for up to 3 s, masking the data-waiting bit; on timeout the last words
    // read are reported.
    for (auto until = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < until;) {
      EXPECT_EQ(JX_Printer_GetPrinterStatusInfo(handle, &error, &info, nullptr), 1);
      if (error == wantError && (info & ~ROLLWISE_INFO_DATA_WAITING) == wantInfo) return true;
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << std::hex << "error 0x" << error << ", information 0x" << info;
    return false;
  }

  StatusEvents events;
  JX_HANDLE handle = nullptr;
};

TEST_F(PrinterStatus, EachNamedStateShowsAlikeInEveryAnswer) {
  rwtest::VPrinterProcess vp({"--push-interval", "100"});
  ASSERT_TRUE(vp.Ready());
  Open(vp, ROLLWISE_STATUS_PUSH_ON);
  ASSERT_NE(handle, nullptr);

  // Every stopping state reports offline in the information word as well.
  constexpr uint64_t kStopped = ROLLWISE_INFO_OFFLINE;
  struct Case {
    const char *state;
    uint64_t error, info;
    unsigned rt1, rt2, rt3, rt4;
  };
  const Case cases[] = {
      {"offline", 0, kStopped, ROLLWISE_RT1_OFFLINE, 0, 0, 0},
      {"paper-near-end", 0, ROLLWISE_INFO_PAPER_NEAR_END, 0, 0, 0, ROLLWISE_RT4_PAPER_NEAR_END},
      {"drawer-pin3", 0, ROLLWISE_INFO_DRAWER_PIN3_HIGH, ROLLWISE_RT1_DRAWER_PIN3_HIGH, 0, 0, 0},
      {"feed-button", 0, ROLLWISE_INFO_FEED_BUTTON_PRESSED, ROLLWISE_RT1_FEED_BUTTON_PRESSED,
       ROLLWISE_RT2_FEEDING_BY_BUTTON, 0, 0},
      {"paper-out", ROLLWISE_ERROR_PAPER_OUT, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_PAPER_END_STOP, 0,
       ROLLWISE_RT4_PAPER_OUT},
      {"cover-open", ROLLWISE_ERROR_COVER_OPEN, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_COVER_OPEN, 0, 0},
      {"paper-jam", ROLLWISE_ERROR_PAPER_JAM, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_ERROR,
       ROLLWISE_RT3_RECOVERABLE_ERROR, 0},
      {"cutter-error", ROLLWISE_ERROR_CUTTER, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_ERROR,
       ROLLWISE_RT3_CUTTER_ERROR, 0},
      {"mark-not-found", ROLLWISE_ERROR_MARK_NOT_FOUND, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_ERROR,
       ROLLWISE_RT3_RECOVERABLE_ERROR, 0},
      {"head-too-hot", ROLLWISE_ERROR_HEAD_TOO_HOT, kStopped, ROLLWISE_RT1_OFFLINE | ROLLWISE_RT1_WAITING_FOR_RECOVERY,
       ROLLWISE_RT2_ERROR, ROLLWISE_RT3_AUTO_RECOVERABLE_ERROR, 0},
      {"unrecoverable-error", ROLLWISE_ERROR_UNRECOVERABLE, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_ERROR,
       ROLLWISE_RT3_UNRECOVERABLE_ERROR, 0},
      {"voltage-error", ROLLWISE_ERROR_VOLTAGE, kStopped, ROLLWISE_RT1_OFFLINE, ROLLWISE_RT2_ERROR,
       ROLLWISE_RT3_UNRECOVERABLE_ERROR, 0},
  };
  // Each state is turned on and read four ways: the real-time bytes, the getter, an event and the
  // control status. It is then turned off, and the first three must read clear before the next
  // state starts.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    ASSERT_EQ(vp.Control(std::string(c.state) + " on"), "ok");
    EXPECT_EQ(unsigned(JX_Pos_QueryRTStatus(handle, 2000)), Realtime(c.rt1, c.rt2, c.rt3, c.rt4));
    EXPECT_TRUE(GetterShows(c.error, c.info));
    EXPECT_TRUE(events.WaitFor(c.error, c.info));
    const std::string status = vp.Control("status");
    // Only the offline case has no error and only the offline bit; the control status shows it as
    // offline=1 rather than under states=.
    EXPECT_NE(status.find(c.error || c.info != kStopped ? std::string(" states=") + c.state : " offline=1"),
              std::string::npos)
        << status;

    ASSERT_EQ(vp.Control(std::string(c.state) + " off"), "ok");
    EXPECT_EQ(unsigned(JX_Pos_QueryRTStatus(handle, 2000)), Realtime(0, 0, 0, 0));
    EXPECT_TRUE(GetterShows(0, 0));
    EXPECT_TRUE(events.WaitFor(0, 0));
  }
}

// Paper near its end is a warning; paper out, the error word set by hand and
// the clear-error request meet in one error status.
TEST_F(PrinterStatus, StatesShareTheErrorWordWithItsRawBits) {
  rwtest::VPrinterProcess bad({"--state", "paper-gone"});
  // An unknown state name stops the process before it is ready, with exit status 2.
  EXPECT_FALSE(bad.Ready());
  EXPECT_EQ(bad.Stop(), 2);

  rwtest::VPrinterProcess vp({"--state", "paper-near-end", "--state", "cover-open"});
  ASSERT_TRUE(vp.Ready());
  // Only cover-open sets an error bit, 0x8; paper-near-end is named in states but leaves the error
  // word clear.
  EXPECT_EQ(vp.Control("status"),
            "ok offline=0 error=0x8 silent=0 received=0 printed=0 buffered=0 states=paper-near-end,cover-open");
  // Replies to a bad argument or an unknown state name begin with error.
  EXPECT_EQ(vp.Control("paper-out maybe").rfind("error", 0), 0u);
  EXPECT_EQ(vp.Control("paper-gone on").rfind("error", 0), 0u);
  Open(vp, 0);
  ASSERT_NE(handle, nullptr);
  // While the cover is open, the 300 ms wait ends unconfirmed.
  EXPECT_EQ(JX_Pos_QueryPrintResult(handle, 300), ROLLWISE_PRINT_RESULT_NOT_CONFIRMED) << "the cover is open";

  ASSERT_EQ(vp.Control("cover-open off"), "ok");
  EXPECT_EQ(JX_Pos_QueryPrintResult(handle, 3000), ROLLWISE_PRINT_RESULT_PRINTED) << "a warning does not stop printing";

  // `error` replaces the whole word: paper out goes, the near end stays.
  ASSERT_EQ(vp.Control("paper-out on"), "ok");
  // 0x100 lies outside the named bits. The status shows 0x122, so the two named errors make 0x22,
  // and the states list drops paper-out while the near-end warning stays.
  const uint64_t raw = ROLLWISE_ERROR_CUTTER | ROLLWISE_ERROR_UNRECOVERABLE | 0x100;
  ASSERT_EQ(vp.Control("error " + std::to_string(raw)), "ok");
  const std::string status = vp.Control("status");
  EXPECT_NE(status.find(" error=0x122 "), std::string::npos) << status;
  EXPECT_NE(status.find(" states=paper-near-end,cutter-error,unrecoverable-error"), std::string::npos) << status;
  const unsigned rt = unsigned(JX_Pos_QueryRTStatus(handle, 2000));
  EXPECT_EQ(ROLLWISE_RT_STATUS_BYTE(rt, 3), kFixed | ROLLWISE_RT3_RECOVERABLE_ERROR | ROLLWISE_RT3_CUTTER_ERROR |
                                                ROLLWISE_RT3_UNRECOVERABLE_ERROR)
      << "a reserved bit counts as a recoverable error";

  // Clearing the error ends the recoverable ones only.
  ASSERT_EQ(vp.Control("paper-out on"), "ok");
  // With paper-out set again, the clear request must leave 0x24; the reserved 0x100, counted as
  // recoverable above, is gone from it.
  ASSERT_EQ(JX_Printer_ClearPrinterError(handle), 1);
  EXPECT_TRUE(vp.WaitForStatus("error=0x24 ", 2000)) << vp.Control("status");
}

}  // namespace
