// The serial port on a pseudo-terminal pair: the test holds the device end
// and checks what the port programmed into the line, how it opens, and how
// it notices a device that goes away.
#include <gtest/gtest.h>

#include <termios.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "port/posix/com_io_posix.h"
#include "port/posix/line_rate_posix.h"
#include "base/manual_clock.h"
#include "rollwise.h"
#include "tests/support/manual_clock_run.h"
#include "support/pty_port.h"

using namespace std::chrono;
using rwtest::PtyDevice;

namespace {

// The device end sees the terminal settings of the port's end.
termios LineOf(const PtyDevice &dev) {
  // Starts zeroed so that if tcgetattr fails, the flags read as all clear and the checks on set
  // bits fail instead of reading leftover memory.
  termios tio{};
  tcgetattr(dev.master, &tio);
  return tio;
}

TEST(SerialPort, MapsTheLineSettingsCallersGive) {
  struct Case {
    int dataBits, parity, stopBits, flow;
    tcflag_t size, parityFlags, stop;
    bool xonxoff, cts;
  };
  // Parity codes 0 to 4 give none, odd, even, mark (PARENB with PARODD and CMSPAR) and space
  // (PARENB with CMSPAR). Stop codes 1 and 2 both set CSTOPB. Flow codes 1 and 2 give XON/XOFF and
  // RTS/CTS. Data bits 9 and 4, parity 7, stop 3 and flow 4 all fall back to CS8, no parity, one
  // stop bit and no flow.
  const Case cases[] = {
      {8, 0, 0, 0, CS8, 0, 0, false, false},
      {7, 1, 2, 0, CS7, PARENB | PARODD, CSTOPB, false, false},
      {5, 2, 1, 1, CS5, PARENB, CSTOPB, true, false},  // one and a half stop bits: two
      {6, 3, 0, 2, CS6, PARENB | PARODD | CMSPAR, 0, false, true},
      {8, 4, 0, 3, CS8, PARENB | CMSPAR, 0, false, false},  // DSR flow has no equivalent
      {9, 7, 3, 4, CS8, 0, 0, false, false},                // out of range: the defaults
      {4, 0, 0, 0, CS8, 0, 0, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dataBits << " " << c.parity << " " << c.stopBits << " " << c.flow);
    termios tio{};
    // Each flag loaded here is one a case must clear unless it asks for it. The first case, 8 data
    // bits with all codes 0, has to come out without PARENB, CSTOPB, CRTSCTS, HUPCL, ICANON, ECHO,
    // IXON or ICRNL.
    tio.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS | HUPCL;
    tio.c_lflag = ICANON | ECHO;
    tio.c_iflag = IXON | ICRNL;
    rw::SetLineSettings(&tio, c.dataBits, c.parity, c.stopBits, c.flow);
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.parityFlags != 0);
    EXPECT_EQ(tio.c_cflag & CSTOPB, c.stop);
    // XON/XOFF needs IXON and IXOFF together. The next check adds that IXON is gone in every other
    // case, since the starting flags had it.
    EXPECT_EQ((tio.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonxoff);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xonxoff);
    if (c.xonxoff) {
      EXPECT_EQ(tio.c_cc[VSTART], 0x11);
      EXPECT_EQ(tio.c_cc[VSTOP], 0x13);
    }
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.cts);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD | HUPCL), CLOCAL | CREAD);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(tio.c_iflag & ICRNL, 0u);
  }
}

TEST(SerialPort, OpensTheDeviceWithThoseSettings) {
  // A pseudo-terminal keeps eight data bits without parity whatever it is
  // told; the rest of the frame, the flow control and the rate show.
  PtyDevice dev;
  JX_HANDLE h = JX_Port_OpenCom(dev.slavePath.c_str(), 19200, 7, 3, 2, 1, 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  termios tio = LineOf(dev);
  // PARENB is left out of the mask because the pseudo-terminal drops it. PARODD and CMSPAR still
  // show that mark parity (code 3) was asked for.
  EXPECT_EQ(tio.c_cflag & (CSTOPB | CMSPAR | PARODD), CSTOPB | CMSPAR | PARODD);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), IXON | IXOFF);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(cfgetospeed(&tio), B19200);
  JX_Port_Close(h);
}

TEST(SerialPort, RatesIncludingOnesWithoutAConstant) {
  PtyDevice dev;
  JX_HANDLE h = JX_Port_OpenCom(dev.slavePath.c_str(), 250000, 8, 0, 0, 0, 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  // 250000 has no B constant, so cfgetospeed cannot report it. GetLineRate reads the rate from the
  // device end, and value_or(0) turns a failed read into a mismatch.
  EXPECT_EQ(rw::GetLineRate(dev.master).value_or(0), 250000u);
  // SetComBaudrate gives 1 on success and 0 on refusal; rate 0 and a memory handle are refused
  // below.
  EXPECT_EQ(JX_Port_SetComBaudrate(h, 115200), 1);
  termios after = LineOf(dev);
  EXPECT_EQ(cfgetospeed(&after), B115200);
  EXPECT_EQ(JX_Port_SetComBaudrate(h, 1500000), 1);
  EXPECT_EQ(rw::GetLineRate(dev.master).value_or(0), 1500000u);
  EXPECT_EQ(JX_Port_SetComBaudrate(h, 0), 0);
  EXPECT_EQ(JX_Port_GetComFlowControlCTSSignal(h), -1);
  JX_Port_Close(h);
  EXPECT_EQ(JX_Port_SetComBaudrate(h, 9600), 0);
  // Only serial handles have a line.
  JX_HANDLE memory = JX_Port_OpenMemoryBuffer(64);
  EXPECT_EQ(JX_Port_SetComBaudrate(memory, 9600), 0);
  EXPECT_EQ(JX_Proto_SetComBaudrate(memory, 9600), 0);
  EXPECT_EQ(JX_Port_GetComFlowControlCTSSignal(memory), -1);
  EXPECT_EQ(JX_Port_GetComFlowControlCTSSignal(nullptr), -1);
  JX_Port_Close(memory);
}

TEST(SerialPort, MovesBytesBothWays) {
  PtyDevice dev;
  JX_HANDLE h = JX_Proto_OpenCom(dev.slavePath.c_str(), 115200, 8, 0, 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_Write(h, "\x1B\x40hello", 7, 1000), 7);
  EXPECT_EQ(dev.Receive(7), std::string("\x1B\x40hello"));
  dev.Send("\x10\x04\x12", 3);
  char got[8] = {};
  EXPECT_EQ(JX_Port_Read(h, got, 3, 2000), 3);
  EXPECT_EQ(std::string(got, 3), "\x10\x04\x12");
  JX_Port_Close(h);
}

// The counters are static because the callbacks get no object, and atomic because the events may
// come from another thread. Nothing resets them, so the checks for exactly 1 hold only when each
// test runs once per process.
struct OpenEvents {
  static inline std::atomic<int> failed{0}, closed{0};
  static inline std::string failedName;
  static void OnFailed(JX_HANDLE, const char *name, void *) {
    failedName = name;
    ++failed;
  }
  static void OnClosed(JX_HANDLE, void *) { ++closed; }
};

// Polls every 5 ms until done holds or ms pass, then asks once more, so a condition met right at
// the deadline still counts. With ms 2000 that is about 400 polls.
bool WaitUntil(const std::function<bool()> &done, int ms) {
  auto end = steady_clock::now() + milliseconds(ms);
  while (steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return done();
}

TEST(SerialPort, AMissingDeviceFailsAfterThreeAttempts) {
  JX_Port_AddOnPortOpenFailedEvent(&OpenEvents::OnFailed, nullptr);
  rw::ManualClock clock;
  // Starts non-null so that the nullptr check below proves the open really ran and failed.
  JX_HANDLE h = &clock;
  // RunOnClock drives the manual clock, so the retry pauses take no real time, and returns how
  // much clock time the call used.
  auto took = rwtest::RunOnClock(clock, [&] { h = JX_Port_OpenCom("ttyRollwiseMissing", 9600, 8, 0, 0, 0, 0); });
  EXPECT_EQ(h, nullptr);
  // Exactly three pauses are expected: the one after the last attempt counts too, so two or four
  // would fail.
  EXPECT_EQ(took, 3 * milliseconds(rw::VqComIO_posix::kOpenRetryMs)) << "three attempts, each followed by a pause";
  EXPECT_TRUE(WaitUntil([] { return OpenEvents::failed.load() == 1; }, 2000));
  EXPECT_EQ(OpenEvents::failedName, "ttyRollwiseMissing");
  // Removed before the null and empty names are tried, so those refusals cannot move the failure
  // count.
  JX_Port_RemoveOnPortOpenFailedEvent(&OpenEvents::OnFailed);
  EXPECT_EQ(JX_Proto_OpenCom(nullptr, 9600, 8, 0, 0), nullptr);
  EXPECT_EQ(JX_Proto_OpenCom("", 9600, 8, 0, 0), nullptr);
}

TEST(SerialPort, IsOpenedByOneHolderAtATime) {
  PtyDevice dev;
  JX_HANDLE first = JX_Proto_OpenCom(dev.slavePath.c_str(), 9600, 8, 0, 0);
  ASSERT_NE(first, nullptr) << rollwise_last_error_message();
  // While the first holder has the path, a second open is refused; after the close it opens again.
  EXPECT_EQ(JX_Proto_OpenCom(dev.slavePath.c_str(), 9600, 8, 0, 0), nullptr);
  JX_Port_Close(first);
  JX_HANDLE again = JX_Proto_OpenCom(dev.slavePath.c_str(), 9600, 8, 0, 0);
  EXPECT_NE(again, nullptr) << rollwise_last_error_message();
  JX_Port_Close(again);
}

TEST(SerialPort, ADeviceThatVanishesClosesThePort) {
  JX_Port_AddOnPortClosedEvent(&OpenEvents::OnClosed, nullptr);
  PtyDevice dev;
  JX_HANDLE h = JX_Port_OpenCom(dev.slavePath.c_str(), 9600, 8, 0, 0, 0, 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  dev.Hangup();
  EXPECT_TRUE(WaitUntil([&] { return JX_Port_IsOpened(h) == 0; }, 3000));
  EXPECT_TRUE(WaitUntil([] { return OpenEvents::closed.load() == 1; }, 3000));
  JX_Port_RemoveOnPortClosedEvent(&OpenEvents::OnClosed);
}

}  // namespace
