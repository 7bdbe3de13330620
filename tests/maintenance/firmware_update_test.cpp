// Program updates, flash reads and stop-at-boot against the virtual
// printer, over UDP and over a paced pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/manual_clock.h"
#include "maintenance_fixture.h"
#include "tests/support/manual_clock_run.h"
#include "tests/support/temp_folder.h"

using namespace rwtest;

namespace {

// The roles the tests give these codes: 0x2F begins a program transfer with para 0 and finishes it
// with para 0xFFFFFFFF, 0x2E carries a data round with its offset in para, and 0x2C asks for a
// flash block at the offset in para.
constexpr uint16_t kBeginFinish = 0x2F, kData = 0x2E, kReadFlash = 0x2C;

TEST(FirmwareUpdate, ThousandBytesGoInFourRoundsWithTheirProgress) {
  std::string out = TempFile("program1000.bin");
  MaintenancePrinter printer({"--program-out", out});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  ProgressLog progress;
  Bytes program = Program(1000);
  ASSERT_EQ(JX_Proto_UpdateProgramFromData(h, program.data(), 1000, nullptr, &ProgressLog::Callback, &progress), 1);
  // Progress is reported before each round with the bytes already sent, then once at the end:
  // 256/1000 = 25.60%, 512/1000 = 51.20%, 768/1000 = 76.80%, then 100.00%.
  EXPECT_EQ(progress.Texts(), (std::vector<std::string>{"0.00%", "25.60%", "51.20%", "76.80%", "100.00%"}));
  EXPECT_EQ(progress.reports.front().first, "WriteData");

  auto packets = written.Packets();
  // One begin, four data rounds and one finish make six packets. The last round carries 1000 - 768
  // = 232 bytes.
  ASSERT_EQ(packets.size(), 6u);
  EXPECT_EQ(packets.front().cmd, kBeginFinish);
  EXPECT_EQ(packets.front().para, 0u);
  const uint32_t paras[] = {0, 256, 512, 768};
  const uint16_t lengths[] = {256, 256, 256, 232};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(packets[1 + i].cmd, kData);
    EXPECT_EQ(packets[1 + i].para, paras[i]);
    EXPECT_EQ(packets[1 + i].length, lengths[i]);
  }
  EXPECT_EQ(packets.back().cmd, kBeginFinish);
  EXPECT_EQ(packets.back().para, 0xFFFFFFFFu);
  EXPECT_EQ(ReadFile(out), program);

  // An empty program: begin and finish, no report.
  ProgressLog none;
  EXPECT_EQ(JX_Proto_UpdateProgramFromData(h, nullptr, 0, nullptr, &ProgressLog::Callback, &none), 1);
  EXPECT_TRUE(none.reports.empty());
  JX_Port_Close(h);
}

TEST(FirmwareUpdate, NoBeginAcknowledgementMeansSixAttemptsAndNoData) {
  MaintenancePrinter printer({"--ignore", "0x2F"});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  Bytes program = Program(600);
  ProgressLog progress;
  rw::ManualClock clock;
  int updated = -1;
  // Six one-second waits pass on the manual clock without taking real time.
  rwtest::RunOnClock(clock, [&] {
    updated = JX_Proto_UpdateProgramFromData(h, program.data(), 600, nullptr, &ProgressLog::Callback, &progress);
  });
  EXPECT_EQ(updated, 0);
  auto begins = written.Packets(kBeginFinish);
  // All six attempts are begins: no data round goes out until a begin is acknowledged.
  ASSERT_EQ(begins.size(), 6u);
  // Each attempt waits its second for the answer, then pauses 100 ms.
  for (size_t i = 1; i < begins.size(); ++i) {
    // Times come from the written log on the moved clock, so 1000 ms of waiting plus the 100 ms
    // pause give 1100, with 2 ms of slack.
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(begins[i].at - begins[i - 1].at).count();
    EXPECT_GE(gap, 1100);
    EXPECT_LE(gap, 1102);
  }
  EXPECT_TRUE(written.Packets(kData).empty());
  EXPECT_TRUE(progress.reports.empty());
  JX_Port_Close(h);
}

TEST(FirmwareUpdate, CancelStopsBeforeTheNextRoundWithoutFinishing) {
  std::string out = TempFile("canceled.bin");
  MaintenancePrinter printer({"--program-out", out});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  int cancel = 0;
  ProgressLog progress;
  progress.cancel = &cancel;
  // Report 1 is "0.00%" before round one. Report 2 is "12.50%" (256 of 2048); it sets the flag,
  // but round two still goes out. The flag is seen before round three, "Canceled" is reported, and
  // there is no finish, so the printer writes no file.
  progress.cancelAfter = 2;
  Bytes program = Program(2048);
  EXPECT_EQ(JX_Proto_UpdateProgramFromData(h, program.data(), 2048, &cancel, &ProgressLog::Callback, &progress), 0);
  EXPECT_EQ(progress.Texts(), (std::vector<std::string>{"0.00%", "12.50%", "Canceled"}));
  EXPECT_EQ(written.Packets(kData).size(), 2u);
  auto control = written.Packets(kBeginFinish);
  ASSERT_EQ(control.size(), 1u);  // the begin only
  EXPECT_TRUE(ReadFile(out).empty());
  JX_Port_Close(h);
}

TEST(FirmwareUpdate, FromFileSendsNothingForAMissingOrEmptyFile) {
  std::string out = TempFile("fromfile.bin");
  MaintenancePrinter printer({"--program-out", out});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  std::string empty = TempFile("empty.bin");
  WriteFile(empty, {});
  // A missing file, an empty file, a folder and a null path each return 0, and none of them sends
  // a byte.
  EXPECT_EQ(JX_Proto_UpdateProgramFromFile(h, TempFile("missing.bin").c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(JX_Proto_UpdateProgramFromFile(h, empty.c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(JX_Proto_UpdateProgramFromFile(h, rwtest::ProcessTempDir().c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(JX_Proto_UpdateProgramFromFile(h, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(written.Raw().empty());
  std::string file = TempFile("program.bin");
  Bytes program = Program(777);
  WriteFile(file, program);
  EXPECT_EQ(JX_Proto_UpdateProgramFromFile(h, file.c_str(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadFile(out), program);
  JX_Port_Close(h);
  // After the close the same good file fails, because the handle is no longer usable.
  EXPECT_EQ(JX_Proto_UpdateProgramFromFile(h, file.c_str(), nullptr, nullptr, nullptr), 0);
}

TEST(FirmwareUpdate, DroppedRepliesAreMadeUpByRetriesAndTheProgramArrivesExact) {
  std::string out = TempFile("dropped.bin");
  // 10 percent of replies are dropped. The fixed seed keeps the losses repeatable.
  MaintenancePrinter printer({"--program-out", out, "--drop", "0.1", "--seed", "7"});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  // 8192 bytes make 32 rounds of 256, so more than 32 data packets means some rounds were
  // repeated. The byte-exact file shows that repeats were not written twice.
  Bytes program = Program(8192, 0x5C);
  ASSERT_EQ(JX_Proto_UpdateProgramFromData(h, program.data(), 8192, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadFile(out), program);
  // Some rounds had to be sent again.
  EXPECT_GT(written.Packets(kData).size(), 32u);
  JX_Port_Close(h);
}

TEST(FlashRead, ThreeHundredBytesAtTheFourKilobyteMark) {
  std::string flashPath = TempFile("flash300.bin");
  // 0x3000 bytes of flash, so a read starting at 0x2F00 runs off the end after 256 bytes.
  Bytes flash = Program(0x3000, 0x21);
  WriteFile(flashPath, flash);
  MaintenancePrinter printer({"--flash", flashPath});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  Bytes got(300, 0);
  ProgressLog progress;
  ASSERT_EQ(JX_Proto_ReadFlash(h, 0x1000, got.data(), 300, nullptr, &ProgressLog::Callback, &progress), 1);
  EXPECT_EQ(got, Bytes(flash.begin() + 0x1000, flash.begin() + 0x1000 + 300));
  auto requests = written.Packets(kReadFlash);
  // 300 bytes at 0x1000 take two requests 256 apart: a full block at 0x1000 and 44 bytes at
  // 0x1100. Progress after the first block is 256/300 = 85.33%.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].para, 0x1000u);
  EXPECT_EQ(requests[1].para, 0x1100u);
  EXPECT_EQ(progress.Texts(), (std::vector<std::string>{"0.00%", "85.33%", "100.00%"}));
  EXPECT_EQ(progress.reports.front().first, "ReadData");

  // Nothing to read: success, nothing sent, no report.
  ProgressLog none;
  EXPECT_EQ(JX_Proto_ReadFlash(h, 0, nullptr, 0, nullptr, &ProgressLog::Callback, &none), 1);
  // The empty read added no request, so the count is still two.
  EXPECT_EQ(written.Packets(kReadFlash).size(), 2u);
  EXPECT_TRUE(none.reports.empty());
  // Beyond the end of the flash the printer has nothing: the read fails.
  EXPECT_EQ(JX_Proto_ReadFlash(h, 0x2F00, got.data(), 300, nullptr, nullptr, nullptr), 0);
  JX_Port_Close(h);
}

TEST(StopAtBoot, ReadsOneByteATurnUntilTheAnswerIsA) {
  // A 20-second boot window answering 'x' and then 'a': the first 'a' the library sends gets 'x',
  // so it has to send again.
  MaintenancePrinter printer({"--boot-window", "20000", "--boot-answers", "xa"});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  EXPECT_EQ(JX_Proto_SetWorkEnabled(h, 1), 0);
  EXPECT_EQ(JX_Proto_StopAtBootBySenda(h), 1);
  Bytes raw = written.Raw();
  EXPECT_GE(raw.size(), 2u);
  // Everything written is the single byte 'a', sent at least twice.
  EXPECT_EQ(raw, Bytes(raw.size(), 'a'));
  JX_Port_Close(h);
}

TEST(StopAtBoot, WaitsUntilWorkIsTurnedOff) {
  MaintenancePrinter printer;  // never starting: no answer ever comes
  ASSERT_TRUE(printer.Ready());
  JX_HANDLE h = printer.OpenUdp();
  EXPECT_EQ(JX_Proto_StopAtBootBySenda(h), 0);  // work is off on a new handle
  JX_Proto_SetWorkEnabled(h, 1);
  // A second thread turns work off after 300 ms. The bounds below require the waiting call to
  // return 0 soon after that, not at some later time-out.
  std::thread stopper([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    JX_Proto_SetWorkEnabled(h, 0);
  });
  auto start = Clock::now();
  EXPECT_EQ(JX_Proto_StopAtBootBySenda(h), 0);
  EXPECT_GE(MsSince(start), 250);
  EXPECT_LT(MsSince(start), 1000);
  stopper.join();
  JX_Port_Close(h);
}

TEST(FirmwareUpdate, OverASerialLineSwitchedFrom9600To115200) {
  std::string out = TempFile("serial.bin");
  // The printer starts on a paced pseudo-terminal at 9600; the pacing is what gives the time bound
  // after the update its meaning.
  MaintenancePrinter printer({"--pty", "--pace", "--baud", "9600", "--program-out", out});
  ASSERT_TRUE(printer.Ready());
  JX_HANDLE h = JX_Proto_OpenCom(printer.PtyPath().c_str(), 9600, 8, 0, 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  JX_Proto_SetWorkEnabled(h, 1);
  char reply[64];
  int length = 0;
  // Both sides are at 9600 here; up to two attempts prove the link before the switch.
  ASSERT_EQ(JX_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 2), 1);
  // The printer switches, and until the host follows nothing gets through.
  ASSERT_EQ(JX_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x2B, 115200, 0, nullptr, 1000, 1000, 0, nullptr,
                                                         nullptr, 1),
            1);
  // The printer now runs at 115200 while the host is still at 9600, so this single attempt is
  // expected to fail.
  EXPECT_EQ(JX_Proto_CommunicationTest(h, 0xFF, 1000, 300, sizeof reply, reply, &length, 1), 0);
  // The host follows, and from here both sides run at 115200.
  ASSERT_EQ(JX_Proto_SetComBaudrate(h, 115200), 1);
  Bytes program = Program(4096, 0x77);
  auto start = Clock::now();
  ASSERT_EQ(JX_Proto_UpdateProgramFromData(h, program.data(), 4096, nullptr, nullptr, nullptr), 1);
  // 16 rounds of 268 + 12 bytes take at least 389 ms at 11520 bytes/s.
  EXPECT_GE(MsSince(start), 380);
  EXPECT_EQ(ReadFile(out), program);
  JX_Port_Close(h);
}

}  // namespace
