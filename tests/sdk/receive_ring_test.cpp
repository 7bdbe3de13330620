// Bytes a device sends reach the handle's ring and the received event;
// readers take them with their time-outs and stop bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "rollwise.h"
#include "support/threaded_handle.h"

using namespace std::chrono;
using rwtest::OpenPtyHandle;
using rwtest::PtyDevice;

namespace {

// Polls JX_Port_Available every millisecond until at least n bytes sit in the ring or ms
// milliseconds pass. It returns false on time-out so the caller can stop with ASSERT_TRUE instead
// of reading a partial ring.
bool WaitFor(JX_HANDLE h, int n, int ms = 2000) {
  auto end = steady_clock::now() + milliseconds(ms);
  while (steady_clock::now() < end) {
    if (JX_Port_Available(h) >= n) return true;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return false;
}

// The ring holds only 3 of the 10 bytes asked for, so the read waits out its full 100 ms time-out
// and then returns those 3. A second read with time-out 0 finds the ring empty and returns 0 at
// once.
TEST(ReceiveRing, ReadTakesWhatArrivedAndWaitsOutItsTimeout) {
  PtyDevice dev;
  JX_HANDLE h = OpenPtyHandle(dev.slavePath);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  dev.Send("\x41\x42\x43", 3);
  ASSERT_TRUE(WaitFor(h, 3));
  uint8_t buf[10];
  auto start = steady_clock::now();
  EXPECT_EQ(JX_Port_Read(h, buf, 10, 100), 3);
  // Allows 5 ms below the 100 ms time-out, so only a read that returned well before its time-out
  // fails here.
  EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - start).count(), 95);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 3), "ABC");
  EXPECT_EQ(JX_Port_Read(h, buf, 10, 0), 0);
  JX_Port_Close(h);
}

TEST(ReceiveRing, ReadUntilByteKeepsTheStopByteAndLeavesTheRest) {
  PtyDevice dev;
  JX_HANDLE h = OpenPtyHandle(dev.slavePath);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  dev.Send("\x41\x42\x0A\x43", 4);
  ASSERT_TRUE(WaitFor(h, 4));
  uint8_t buf[10];
  // Only the low 8 bits of the stop byte count, so 0x10A acts as 0x0A. The read takes A, B and
  // 0x0A (3 bytes, stop byte included) and leaves 0x43 in the ring.
  EXPECT_EQ(JX_Port_ReadUntilByte(h, buf, 10, 500, 0x10A), 3);  // low 8 bits count
  EXPECT_EQ(buf[2], 0x0A);
  EXPECT_EQ(JX_Port_Available(h), 1);
  // SkipAvailable drops what the ring holds and returns how many bytes it dropped, here the single
  // 0x43.
  EXPECT_EQ(JX_Port_SkipAvailable(h), 1);
  EXPECT_EQ(JX_Port_Available(h), 0);
  JX_Port_Close(h);
}

TEST(ReceiveRing, StatusPacketsNeverReachTheRingButReachTheReceivedEvent) {
  // The handlers are captureless lambdas turned into function pointers by the unary plus, so their
  // shared state has to be static.
  static std::mutex mu;
  static std::string seen;
  static std::atomic<int> statusEvents{0};
  auto onReceived = +[](JX_HANDLE, const unsigned char *b, int n, void *) {
    std::lock_guard l(mu);
    seen.append(reinterpret_cast<const char *>(b), n);
  };
  auto onStatus = +[](JX_HANDLE, uint64_t err, uint64_t info, void *) {
    // Only an event with err 0x03 and info 0x02 counts. These are the third and second parameter
    // bytes of the packet built below.
    if (err == 0x03 && info == 0x02) statusEvents++;
  };
  ASSERT_EQ(JX_Port_AddOnPortReceivedEvent(onReceived, nullptr), 1);
  ASSERT_EQ(JX_Printer_AddOnPrinterStatusEvent(onStatus, nullptr), 1);
  PtyDevice dev;
  JX_HANDLE h = OpenPtyHandle(dev.slavePath);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  // A status packet is start byte 0x53, five parameter bytes and a type (here 0), then a check
  // byte. The loop sets the check byte to the XOR of the first seven bytes.
  uint8_t packet[8] = {0x53, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0};
  for (int i = 0; i < 7; ++i) packet[7] ^= packet[i];
  // The stream is 11 bytes, "x" + packet + "yz". The ring should end up with only the 3 ordinary
  // bytes.
  std::string stream = "x" + std::string(reinterpret_cast<char *>(packet), 8) + "yz";
  dev.Send(stream.data(), stream.size());
  ASSERT_TRUE(WaitFor(h, 3));
  uint8_t buf[16];
  EXPECT_EQ(JX_Port_Read(h, buf, 16, 50), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 3), "xyz");
  EXPECT_EQ(statusEvents.load(), 1);
  {
    std::lock_guard l(mu);
    // The received event sees all 11 bytes, the status packet included, even though the ring never
    // got them.
    EXPECT_EQ(seen, stream);
  }
  JX_Port_Close(h);
  // The handlers are registered process-wide, so they are removed here to keep later tests from
  // calling into them.
  JX_Port_RemoveOnPortReceivedEvent(onReceived);
  JX_Printer_RemoveOnPrinterStatusEvent(onStatus);
}

TEST(ReceiveRing, OverflowKeeps16383BytesWhileEventsSeeEverything) {
  static std::atomic<int> total{0};
  auto onReceived = +[](JX_HANDLE, const unsigned char *, int n, void *) { total += n; };
  ASSERT_EQ(JX_Port_AddOnPortReceivedEvent(onReceived, nullptr), 1);
  PtyDevice dev;
  JX_HANDLE h = OpenPtyHandle(dev.slavePath);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  std::string bytes(20000, 'A');
  // Sending 20000 bytes is more than the ring keeps; the received event still counts every one of
  // them.
  dev.Send(bytes.data(), bytes.size());
  // Waits in 2 ms steps, up to 5 s, until the event total reaches 20000, so the ring check below
  // runs after all bytes were handled.
  auto end = steady_clock::now() + seconds(5);
  while (total.load() < 20000 && steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(2));
  EXPECT_EQ(total.load(), 20000);
  // The ring stops at 16383 bytes; the remaining 3617 were seen by the event but not stored.
  EXPECT_EQ(JX_Port_Available(h), 16383);
  JX_Port_Close(h);
  JX_Port_RemoveOnPortReceivedEvent(onReceived);
}

// A vanished device closes its port by itself: the closed event fires once
// and the handle dies without a call from the caller.
TEST(ReceiveRing, DeviceHangupClosesTheHandleAutomatically) {
  // Static for the same reason as the other tests: the closed handler is a captureless function
  // pointer.
  static std::atomic<int> closedEvents{0};
  static std::atomic<JX_HANDLE> closedHandle{nullptr};
  auto onClosed = +[](JX_HANDLE h, void *) {
    closedHandle = h;
    closedEvents++;
  };
  ASSERT_EQ(JX_Port_AddOnPortClosedEvent(onClosed, nullptr), 1);
  PtyDevice dev;
  JX_HANDLE h = OpenPtyHandle(dev.slavePath);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  // Hanging up the device side is the only step; the test never calls JX_Port_Close before
  // checking the event.
  dev.Hangup();
  // Waits up to 5 s until JX_Port_IsOpened stops returning 1.
  auto end = steady_clock::now() + seconds(5);
  while (JX_Port_IsOpened(h) == 1 && steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
  // The extra 100 ms gives a second closed event the chance to fire, so the count of exactly 1
  // below means something.
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(closedEvents.load(), 1);
  EXPECT_EQ(closedHandle.load(), h);
  // The handle is already gone, so Close returns 0 and Available reports -1.
  EXPECT_EQ(JX_Port_Close(h), 0);
  EXPECT_EQ(JX_Port_Available(h), -1);
  JX_Port_RemoveOnPortClosedEvent(onClosed);
}

}  // namespace
