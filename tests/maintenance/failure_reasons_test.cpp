// Why the maintenance functions fail: a virtual printer that ignores,
// delays or drops replies, a serial line that goes away, cancelled work and
// bad arguments each leave their code and a sentence with the details.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/manual_clock.h"
#include "maintenance_fixture.h"
#include "tests/support/manual_clock_run.h"
#include "support/pty_port.h"
#include "support/reason_cases.h"
#include "tests/support/temp_folder.h"

using namespace rwtest;

namespace {

// Data sent with command 0x20 in the bad-argument cases below; that case passes a length of -1, so
// the expected reason comes from the length alone.
constexpr unsigned char kQuery[] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};

// A printer that answers nothing in time, in three ways: each exchange runs
// out its receive time-out and says so.
TEST(MaintenanceFailureReasons, UnansweredExchangesNameTheirTimeOut) {
  // Three ways to miss the 150 ms receive time-out: the printer ignores command 0x20, answers 600
  // ms late (four times the time-out), or drops every reply (a share of 1). Each pair is an option
  // and its value for the virtual printer.
  const std::vector<std::string> faults[] = {{"--ignore", "0x20"}, {"--delay", "600"}, {"--drop", "1"}};
  for (const auto &fault : faults) {
    SCOPED_TRACE(fault[0]);
    // A new printer for each fault, so one fault's setting cannot carry over into the next case.
    MaintenancePrinter printer(fault);
    ASSERT_TRUE(printer.Ready());
    JX_HANDLE h = printer.OpenUdp();
    ASSERT_NE(h, nullptr);
    // Work has to be on, or the call would fail as cancelled instead of timing out (see the next
    // test).
    JX_Proto_SetWorkEnabled(h, 1);
    const std::string where = "the printer at 127.0.0.1:" + std::to_string(printer.Port("udp"));
    // Each lambda reports whether the call returned its failure value (0, or -1 for
    // JX_CRC_Encrypt). The expected sentence names the address and port, so it is built from the
    // port the printer actually bound.
    ExpectReasons({
        {"communication test",
         [&] { return JX_Proto_CommunicationTest(h, 0xFF, 200, 150, 0, nullptr, nullptr, 2) == 0; }, ROLLWISE_E_TIMEOUT,
         "no reply from " + where + " to the request (cmd 0020h, para 0) within the receive time-out of 150 ms"},
    });
    JX_Port_Close(h);
  }
  // Block transfers against a printer that drops every reply, with one attempt each, so the first
  // lost acknowledgement ends the call.
  MaintenancePrinter dropping({"--drop", "1"});
  ASSERT_TRUE(dropping.Ready());
  JX_HANDLE h = dropping.OpenUdp();
  ASSERT_NE(h, nullptr);
  JX_Proto_SetWorkEnabled(h, 1);
  // 300 bytes in 128-byte packets; the reply to the first packet is already lost, so the message
  // names para 0.
  const std::vector<unsigned char> block(300, 0x5A);
  ExpectReasons({
      {"block send",
       [&] { return JX_Proto_SendDataWithRetry(h, 0xFF, 0x2E, 0, 300, block.data(), 128, 200, 100, 1) == 0; },
       ROLLWISE_E_TIMEOUT, "to a block packet (cmd 002Eh, para 0) within the receive time-out of 100 ms"},
      {"flash read", [&] {
         unsigned char out[300];
         int got = 0;
         return JX_Proto_RecvDataWithRetry(h, 0xFF, 0x2C, 0, 200, 100, 300, out, &got, 1) == 0;
       }, ROLLWISE_E_TIMEOUT, "to a block request (cmd 002Ch"},
  });
  JX_Port_Close(h);
}

TEST(MaintenanceFailureReasons, WorkTurnedOffCancelledOrLinkLostIsSaid) {
  MaintenancePrinter printer;
  ASSERT_TRUE(printer.Ready());
  // This handle never gets JX_Proto_SetWorkEnabled, so the first case finds work turned off.
  JX_HANDLE udp = printer.OpenUdp();
  ASSERT_NE(udp, nullptr);
  PtyDevice pty;
  // Opened on the slave side of a pseudo-terminal, so the test can later hang the line up under
  // the open handle.
  JX_HANDLE serial = JX_Proto_OpenCom(pty.slavePath.c_str(), 9600, 8, 0, 0);
  ASSERT_NE(serial, nullptr) << rollwise_last_error_message();
  // The flag is 1 before either transfer starts, so both stop before any byte goes out: "after 0
  // of 512 bytes".
  const int cancel = 1;
  unsigned char flash[512];
  ExpectReasons({
      {"work never turned on",
       [&] { return JX_Proto_CommunicationTest(udp, 0xFF, 200, 200, 0, nullptr, nullptr, 1) == 0; },
       ROLLWISE_E_CANCELLED, "work on this handle is turned off"},
      {"cancel flag set", [&] { return JX_Proto_ReadFlash(udp, 0, flash, sizeof flash, &cancel, nullptr, nullptr) == 0; },
       ROLLWISE_E_CANCELLED, "flash read was cancelled after 0 of 512 bytes"},
      {"update cancelled",
       [&] { return JX_Proto_UpdateProgramFromData(udp, flash, sizeof flash, &cancel, nullptr, nullptr) == 0; },
       ROLLWISE_E_CANCELLED, "update was cancelled after 0 of 512 bytes"},
  });
  // After the hang-up the loop polls up to 200 times, 10 ms apart (two seconds), until the handle
  // stops reporting itself open. The next call then meets a closed port instead of racing the
  // hang-up.
  pty.Hangup();
  for (int i = 0; i < 200 && JX_Port_IsOpened(serial) == 1; ++i) usleep(10000);
  ExpectReasons({
      {"serial line gone", [&] { return JX_Proto_StopAtBootBySenda(serial) == 0; }, ROLLWISE_E_CLOSED,
       pty.slavePath + " is closed"},
  });
  JX_Port_Close(serial);
  JX_Port_Close(udp);
}

// A call that succeeds leaves no reason behind, even when replies it
// waited for were lost on the way and a retry made up for them.
TEST(MaintenanceFailureReasons, SuccessAfterARetryLeavesNoReason) {
  // 40 percent of replies are dropped. The fixed seed makes the losses the same on every run, and
  // 8 attempts per call leave room for retries.
  MaintenancePrinter printer({"--drop", "0.4", "--seed", "5"});
  ASSERT_TRUE(printer.Ready());
  JX_HANDLE h = printer.OpenUdp();
  ASSERT_NE(h, nullptr);
  JX_Proto_SetWorkEnabled(h, 1);
  WrittenLog written;
  rw::ManualClock clock;  // each lost reply would cost its receive time-out
  const std::vector<unsigned char> block(2048, 0x5A);
  std::vector<unsigned char> out(2048);
  int got = 0;
  const struct {
    const char *family;
    std::function<int()> call;
  } families[] = {
      {"communication test", [&] { return JX_Proto_CommunicationTest(h, 0xFF, 200, 300, 0, nullptr, nullptr, 8); }},
      {"block receive",
       [&] { return JX_Proto_RecvDataWithRetry(h, 0xFF, 0x2C, 0, 200, 300, 2048, out.data(), &got, 8); }},
      {"flash read",
       [&] { return JX_Proto_ReadFlash(h, 0, out.data(), static_cast<int>(out.size()), nullptr, nullptr, nullptr); }},
      // Block sends: the program's packets.
      {"program update", [&] { return JX_Proto_UpdateProgramFromData(h, block.data(), 2048, nullptr, nullptr, nullptr); }},
  };
  for (const auto &f : families) {
    SCOPED_TRACE(f.family);
    // Counting packets before each call shows that this family itself sent something.
    const size_t sentBefore = written.Packets().size();
    int result = 0, reason = -1;
    std::string message;
    // On the manual clock each lost reply's time-out moves the clock instead of taking real time.
    // The error state is read inside the run, right after the call, before anything else can
    // change it.
    rwtest::RunOnClock(clock, [&] {
      result = f.call();
      reason = rollwise_last_error();
      message = rollwise_last_error_message();
    });
    EXPECT_EQ(result, 1) << message;
    EXPECT_EQ(reason, ROLLWISE_E_OK) << message;
    EXPECT_GT(written.Packets().size(), sentBefore) << "nothing was sent";
  }
  EXPECT_GT(clock.Moved().count(), 0) << "no reply was lost, so no retry was tried";
  JX_Port_Close(h);
}

TEST(MaintenanceFailureReasons, BadArgumentsAreNamed) {
  MaintenancePrinter printer;
  ASSERT_TRUE(printer.Ready());
  JX_HANDLE h = printer.OpenUdp();
  ASSERT_NE(h, nullptr);
  JX_Proto_SetWorkEnabled(h, 1);
  // 200 name bytes + 60 password bytes + 2 terminators = 262, six more than the 256 the expected
  // message gives for the field.
  const std::string longName(200, 'n'), longPassword(60, 'p');
  // An existing folder: "no-such.bin" inside it cannot be found, and the folder itself is passed
  // where a regular program file is expected.
  const std::string folder = rwtest::ProcessTempFolder().path().string();
  int length = 0;
  // In the packet-size case the size 0x10000 is expected to be reported as 0 bytes.
  ExpectReasons({
      {"no attempts", [&] { return JX_Proto_CommunicationTest(h, 0xFF, 200, 200, 0, nullptr, nullptr, 0) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "0 attempts"},
      {"negative data length",
       [&] { return JX_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x20, 0, -1, kQuery, 200, 200, 0, nullptr, &length, 1) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "data length -1 is negative"},
      {"packet size 0",
       [&] { return JX_Proto_SendDataWithRetry(h, 0xFF, 0x2E, 0, 8, kQuery, 0x10000, 200, 200, 1) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "packet size of 0 bytes"},
      {"texts too long",
       [&] { return JX_Proto_SetBluetoothNameAndPassword(h, longName.c_str(), longPassword.c_str()) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "262 bytes with their terminators; the printer's field holds 256"},
      {"null text", [&] { return JX_Proto_SetSystemNameAndSerialNumber(h, "name", nullptr) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "second text is null"},
      {"flash into nowhere", [&] { return JX_Proto_ReadFlash(h, 0, nullptr, 16, nullptr, nullptr, nullptr) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "buffer is null for a length of 16 bytes"},
      {"missing program file",
       [&] { return JX_Proto_UpdateProgramFromFile(h, (folder + "/no-such.bin").c_str(), nullptr, nullptr, nullptr) == 0; },
       ROLLWISE_E_IO, "No such file or directory"},
      {"folder as program file",
       [&] { return JX_Proto_UpdateProgramFromFile(h, folder.c_str(), nullptr, nullptr, nullptr) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "is not a regular file"},
      {"scramble from nowhere", [] { return JX_CRC_Encrypt(nullptr, 4, nullptr, nullptr) == -1; },
       ROLLWISE_E_INVALID_ARGUMENT, "source is null"},
  });
  JX_Port_Close(h);
}

}  // namespace
