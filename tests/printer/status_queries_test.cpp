// Status queries and the status commands against the virtual printer:
// real-time status, both print-result procedures, the exit flag, and the
// commands that clear the printer's buffer and error.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/manual_clock.h"
#include "rollwise.h"
#include "tests/support/manual_clock_run.h"
#include "tests/support/vprinter_process.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;

JX_HANDLE OpenTcp(rwtest::VPrinterProcess &vp, int push) {
  return JX_Port_OpenTcp(nullptr, "127.0.0.1", vp.TcpPort(), 3000, push);
}

bool ReasonIs(int code, const char *words) {
  return rollwise_last_error() == code && std::string(rollwise_last_error_message()).find(words) != std::string::npos;
}

struct HandleCloser {
  JX_HANDLE h;
  ~HandleCloser() {
    if (h) JX_Port_Close(h);
  }
};

TEST(RealTimeStatus, ReportsTheFourStatusBytes) {
  struct Case {
    const char *control;
    uint32_t expected;
  };
  // Byte 0 answers DLE EOT 1 (bit 3 off-line), byte 1 DLE EOT 2 (bit 6
  // error), byte 2 DLE EOT 3 (bit 5 unrecoverable), byte 3 DLE EOT 4.
  const Case cases[] = {
      {"offline off", 0x12121212u},
      {"offline on", 0x1212121Au},
      {"error 0x20", 0x1232521Au},
  };
  for (int push : {0, 1}) {
    rwtest::VPrinterProcess vp;
    ASSERT_TRUE(vp.Ready());
    HandleCloser h{OpenTcp(vp, push)};
    ASSERT_NE(h.h, nullptr);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.control) + (push ? " with push" : ""));
      ASSERT_EQ(vp.Control(c.control), "ok");
      EXPECT_EQ(static_cast<uint32_t>(JX_Pos_QueryRTStatus(h.h, 2000)), c.expected);
    }
  }
}

TEST(RealTimeStatus, SilentPrinterTimesOut) {
  rwtest::VPrinterProcess vp({"--silent"});
  ASSERT_TRUE(vp.Ready());
  JX_HANDLE h = OpenTcp(vp, 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  rw::ManualClock clock;
  int status = -1;
  bool reasonSaid = false;
  auto took = rwtest::RunOnClock(clock, [&] {
    status = JX_Pos_QueryRTStatus(h, 700);
    reasonSaid = ReasonIs(ROLLWISE_E_TIMEOUT, "DLE EOT 1 to 4) within 700 ms");
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(reasonSaid);
  EXPECT_GE(took, 700ms);
  EXPECT_LE(took, 702ms);
  // A printer that never closes its side gets its three seconds.
  rwtest::RunOnClock(clock, [&] { JX_Port_Close(h); });
  EXPECT_EQ(JX_Pos_QueryRTStatus(nullptr, 100), 0);
}

// Both procedures: 1 once everything before the query was printed, 0 when
// the printer cannot print it, with the status that ended the wait.
TEST(PrintResult, ConfirmsPrintingAndFailsWhenThePrinterCannot) {
  for (int push : {0, 1}) {
    SCOPED_TRACE(push ? "status push" : "no status push");
    rwtest::VPrinterProcess vp({"--print-speed", "4000"});
    ASSERT_TRUE(vp.Ready());
    HandleCloser h{OpenTcp(vp, push)};
    ASSERT_NE(h.h, nullptr);

    // 2000 bytes at 4000 bytes/s: the answer waits for them.
    std::vector<uint8_t> text(2000, 'x');
    ASSERT_EQ(JX_Port_Write(h.h, text.data(), static_cast<int>(text.size()), 2000), 2000);
    auto start = Clock::now();
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 5000), 1);
    EXPECT_GE(Clock::now() - start, 350ms);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK);

    ASSERT_EQ(JX_Port_Write(h.h, text.data(), static_cast<int>(text.size()), 2000), 2000);
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 150), 0) << "too short a wait";
    EXPECT_TRUE(ReasonIs(ROLLWISE_E_TIMEOUT, "150 ms")) << rollwise_last_error_message();
    ASSERT_EQ(vp.Control("wait-printed 3000"), "ok");

    ASSERT_EQ(vp.Control("paper-out on"), "ok");
    if (push) std::this_thread::sleep_for(200ms);  // the error arrives by packet
    start = Clock::now();
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 20000), 0);
    // Well short of the time-out, with room for a loaded machine.
    EXPECT_LT(Clock::now() - start, 5000ms) << "an error ends the wait at once";
    // With status push the error word names it; the real-time answer only
    // says off-line.
    EXPECT_TRUE(push ? ReasonIs(ROLLWISE_E_PRINTER_ERROR, "paper out") : ReasonIs(ROLLWISE_E_OFFLINE, "DLE EOT 1"))
        << rollwise_last_error_message();
    ASSERT_EQ(vp.Control("paper-out off"), "ok");
    ASSERT_EQ(vp.Control("wait-printed 3000"), "ok");
    std::this_thread::sleep_for(200ms);  // let the printer's answer to the abandoned query arrive

    // Going off-line while the query waits ends it too.
    ASSERT_EQ(JX_Port_Write(h.h, text.data(), static_cast<int>(text.size()), 2000), 2000);
    std::thread later([&] {
      std::this_thread::sleep_for(100ms);
      vp.Control("offline on");
    });
    start = Clock::now();
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 20000), 0);
    EXPECT_LT(Clock::now() - start, 5000ms);
    EXPECT_TRUE(ReasonIs(ROLLWISE_E_OFFLINE, "off-line")) << rollwise_last_error_message();
    later.join();
  }
}

std::mutex g_writtenMutex;
std::vector<std::vector<uint8_t>> g_written;
void OnWritten(JX_HANDLE, const unsigned char *b, int n, void *) {
  std::lock_guard lock(g_writtenMutex);
  g_written.emplace_back(b, b + n);
}

TEST(PrintResult, ProcessIdsCountModuloTen) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  HandleCloser h{OpenTcp(vp, 1)};
  ASSERT_NE(h.h, nullptr);
  JX_Port_AddOnPortWrittenEvent(OnWritten, nullptr);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 2000), 1) << i;
  JX_Port_RemoveOnPortWrittenEvent(OnWritten);
  std::vector<int> ids;
  for (const auto &w : g_written)
    if (w.size() == 11 && w[0] == 0x1D && w[2] == 0x48) ids.push_back(w[7]);
  EXPECT_EQ(ids, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

TEST(PrintResult, ExitFlagEndsQueriesUntilCleared) {
  for (int push : {0, 1}) {
    SCOPED_TRACE(push ? "status push" : "no status push");
    rwtest::VPrinterProcess vp({"--print-speed", "1000"});
    ASSERT_TRUE(vp.Ready());
    HandleCloser h{OpenTcp(vp, push)};
    ASSERT_NE(h.h, nullptr);
    std::vector<uint8_t> text(2000, 'x');  // two seconds of printing
    ASSERT_EQ(JX_Port_Write(h.h, text.data(), static_cast<int>(text.size()), 2000), 2000);

    // Set from another thread while the query waits: it ends at once.
    Clock::time_point setAt;
    std::thread stopper([&] {
      std::this_thread::sleep_for(200ms);
      setAt = Clock::now();
      JX_Pos_SetExitQueryCmd(h.h, 1);
    });
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 10000), 0);
    const auto returnedAt = Clock::now();
    stopper.join();
    // Long before the printing ends, with room for a loaded machine.
    EXPECT_LT(returnedAt - setAt, 1000ms);
    EXPECT_TRUE(ReasonIs(ROLLWISE_E_CANCELLED, "exit-query flag")) << rollwise_last_error_message();

    auto start = Clock::now();
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 20000), 0) << "the flag stays set";
    EXPECT_LT(Clock::now() - start, 3000ms);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_CANCELLED);
    EXPECT_EQ(JX_Pos_SetExitQueryCmd(h.h, 0), 1);
    // The abandoned request is still answered; without status push an
    // answer with another id would end the next query, so let it arrive
    // first (each query starts by discarding what waits).
    ASSERT_EQ(vp.Control("wait-printed 3000"), "ok");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(JX_Pos_QueryPrintResult(h.h, 5000), 1);
  }
  EXPECT_EQ(JX_Pos_SetExitQueryCmd(nullptr, 1), 0);
  EXPECT_EQ(JX_Pos_QueryPrintResult(nullptr, 100), 0);
}

TEST(StatusCommands, ClearThePrintersBufferAndError) {
  rwtest::VPrinterProcess vp({"--offline"});
  ASSERT_TRUE(vp.Ready());
  HandleCloser h{OpenTcp(vp, 0)};
  ASSERT_NE(h.h, nullptr);
  std::vector<uint8_t> text(500, 'x');
  ASSERT_EQ(JX_Port_Write(h.h, text.data(), 500, 2000), 500);
  ASSERT_EQ(vp.Control("error 0x40"), "ok");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(JX_Printer_ClearPrinterError(h.h), 1);
  EXPECT_EQ(JX_Printer_ClearPrinterBuffer(h.h), 1);
  std::this_thread::sleep_for(200ms);
  // 500 + 64 + 5 bytes received; none of them waits any more.
  EXPECT_EQ(vp.Control("status"), "ok offline=1 error=0x0 silent=0 received=569 printed=0 buffered=0");
  EXPECT_EQ(JX_Printer_ClearPrinterBuffer(nullptr), 0);
  EXPECT_EQ(JX_Printer_ClearPrinterError(nullptr), 0);
}

TEST(StatusCommands, LabelAdjustmentRoundTripsThroughThePrinter) {
  rwtest::VPrinterProcess vp({"--push-interval", "200"});
  ASSERT_TRUE(vp.Ready());
  HandleCloser h{OpenTcp(vp, 1)};
  ASSERT_NE(h.h, nullptr);
  // Third resolution value 8: 2.0 is 16 dots, -0.25 is -2 dots.
  EXPECT_EQ(JX_Printer_SetPrinterLabelPositionAdjustmentInfo(h.h, 2.0, -0.25), 1);
  double a = 0, b = 0;
  uint64_t when = 0;
  auto start = Clock::now();
  while (!(a == 2.0 && b == -0.25) && Clock::now() - start < 3s) {
    ASSERT_EQ(JX_Printer_GetPrinterLabelPositionAdjustmentInfo(h.h, &a, &b, &when), 1);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, -0.25);
  EXPECT_GT(when, 0u);
}

}  // namespace
