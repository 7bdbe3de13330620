// Subscriptions: one per callback, delivered in order with the first
// private value, and the open notifications of each port kind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "tests/support/temp_folder.h"

using namespace std::chrono;

namespace {

// Every append to g_log goes through Log, which takes this mutex, because the library may invoke
// the callbacks that call Log on threads of its own.
std::mutex g_mu;
std::vector<std::string> g_log;

void Log(const std::string &s) {
  std::lock_guard l(g_mu);
  g_log.push_back(s);
}

TEST(Events, SameCallbackOnceWithItsFirstPrivateValue) {
  // The unary plus turns the captureless lambda into a plain function pointer, the form the C
  // subscription functions take; the private pointer carries a small integer so the log shows
  // which subscription's value was delivered.
  auto cb = +[](JX_HANDLE, const unsigned char *, int n, void *priv) {
    Log("w" + std::to_string(n) + ":" + std::to_string(reinterpret_cast<uintptr_t>(priv)));
  };
  g_log.clear();
  // The first subscription returns 1 and fixes the private value at 1.
  EXPECT_EQ(JX_Port_AddOnPortWrittenEvent(cb, reinterpret_cast<void *>(1)), 1);
  // Adding the same callback again returns 0 and does not replace the stored value, so the later
  // log entry still ends in ":1".
  EXPECT_EQ(JX_Port_AddOnPortWrittenEvent(cb, reinterpret_cast<void *>(2)), 0);
  // A null callback is refused with 0.
  EXPECT_EQ(JX_Port_AddOnPortWrittenEvent(nullptr, nullptr), 0);
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(64);
  JX_Port_Write(h, "abc", 3, 10);
  JX_Port_Write(h, "", 0, 10);  // nothing written, no event
  // One entry only: two adds gave one subscription, and the zero-byte write fired nothing.
  EXPECT_EQ(g_log, std::vector<std::string>{"w3:1"});
  // Removal succeeds once; a second removal, or removing null, returns 0.
  EXPECT_EQ(JX_Port_RemoveOnPortWrittenEvent(cb), 1);
  EXPECT_EQ(JX_Port_RemoveOnPortWrittenEvent(cb), 0);
  EXPECT_EQ(JX_Port_RemoveOnPortWrittenEvent(nullptr), 0);
  JX_Port_Write(h, "abc", 3, 10);
  // After the removal, the third write leaves the log at its single entry.
  EXPECT_EQ(g_log.size(), 1u);
  JX_Port_Close(h);
}

TEST(Events, WrittenCallbacksRunInSubscriptionOrderForEveryHandle) {
  auto first = +[](JX_HANDLE, const unsigned char *b, int n, void *) { Log("1:" + std::string((const char *)b, n)); };
  auto second = +[](JX_HANDLE, const unsigned char *b, int n, void *) { Log("2:" + std::string((const char *)b, n)); };
  g_log.clear();
  JX_Port_AddOnPortWrittenEvent(first, nullptr);
  JX_Port_AddOnPortWrittenEvent(second, nullptr);
  // The two handles are of different kinds, and written events are expected from both.
  JX_HANDLE a = JX_Port_OpenMemoryBuffer(64), b = JX_Port_OpenHexCmdGenerator(64);
  JX_Port_Write(a, "x", 1, 10);
  JX_Port_Write(b, "y", 1, 10);
  // The log is checked right after the writes with no waiting, so both callbacks must have run by
  // the time each Write returns, first then second, for one handle before the next.
  EXPECT_EQ(g_log, (std::vector<std::string>{"1:x", "2:x", "1:y", "2:y"}));
  JX_Port_RemoveOnPortWrittenEvent(first);
  JX_Port_RemoveOnPortWrittenEvent(second);
  JX_Port_Close(a);
  JX_Port_Close(b);
}

TEST(Events, OpenNotificationsByPortKind) {
  // These are static because the lambdas must stay captureless to convert to function pointers.
  static std::atomic<int> opened{0}, failed{0};
  static std::mutex mu;
  static std::string failedName;
  // It starts non-null so that the later null check proves the callback really stored a null
  // handle.
  static JX_HANDLE failedHandle = reinterpret_cast<JX_HANDLE>(1);
  auto onOpened = +[](JX_HANDLE, const char *, void *) { opened++; };
  auto onFailed = +[](JX_HANDLE h, const char *name, void *) {
    std::lock_guard l(mu);
    failedHandle = h;
    failedName = name;
    failed++;
  };
  JX_Port_AddOnPortOpenedEvent(onOpened, nullptr);
  JX_Port_AddOnPortOpenFailedEvent(onFailed, nullptr);

  JX_HANDLE mem = JX_Port_OpenMemoryBuffer(8);
  JX_HANDLE hex = JX_Port_OpenHexCmdGenerator(8);
  const char *bad = "/nonexistent-dir-rollwise/out.bin";
  // Opening under a missing folder fails, which should fire the open-failed event with this path
  // as its name.
  EXPECT_EQ(JX_Port_OpenFile(bad), nullptr);
  std::string path = rwtest::ProcessTempDir() + "events_file.bin";
  JX_HANDLE file = JX_Port_OpenFile(path.c_str());
  ASSERT_NE(file, nullptr) << rollwise_last_error_message();

  // Open events are polled for, up to two seconds, until one success and one failure have arrived.
  auto end = steady_clock::now() + seconds(2);
  while ((opened.load() < 1 || failed.load() < 1) && steady_clock::now() < end)
    std::this_thread::sleep_for(milliseconds(1));
  // The extra 50 ms gives any unwanted further events time to land, so the exact counts below can
  // catch them.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(opened.load(), 1);  // only the file; memory and hex handles are silent
  EXPECT_EQ(failed.load(), 1);
  {
    std::lock_guard l(mu);
    // A failed open reports a null handle, not the sentinel the test started with.
    EXPECT_EQ(failedHandle, nullptr);
    EXPECT_EQ(failedName, bad);
  }
  JX_Port_RemoveOnPortOpenedEvent(onOpened);
  JX_Port_RemoveOnPortOpenFailedEvent(onFailed);
  JX_Port_Close(mem);
  JX_Port_Close(hex);
  JX_Port_Close(file);
}

TEST(Events, ClosingAFileHandleFiresClosedOnce) {
  // Subscriptions are process-wide: count only this test's handle.
  static std::atomic<int> closed{0};
  // This is atomic because the close callback may read it on another thread while the test stores
  // into it.
  static std::atomic<JX_HANDLE> watched{nullptr};
  auto onClosed = +[](JX_HANDLE h, void *) {
    if (h == watched.load()) closed++;
  };
  JX_Port_AddOnPortClosedEvent(onClosed, nullptr);
  std::string path = rwtest::ProcessTempDir() + "events_close.bin";
  JX_HANDLE file = JX_Port_OpenFile(path.c_str());
  ASSERT_NE(file, nullptr) << rollwise_last_error_message();
  // It is set after the open and before the close, so only this handle's close is counted.
  watched = file;
  // The first close returns 1; the second returns 0 and must not fire a second event.
  EXPECT_EQ(JX_Port_Close(file), 1);
  EXPECT_EQ(JX_Port_Close(file), 0);
  auto end = steady_clock::now() + seconds(2);
  while (closed.load() < 1 && steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
  // The grace period lets a duplicate close event show up before the count is checked.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(closed.load(), 1);
  JX_Port_RemoveOnPortClosedEvent(onClosed);
}

}  // namespace
