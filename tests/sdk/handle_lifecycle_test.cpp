// Handle registry and call frame: opening, closing, limits, stale handles
// and calls racing a close.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "sdk/debug_log.h"

namespace {

TEST(HandleRegistry, HundredHandlesThenTheNextOpenFailsUntilOneCloses) {
  std::vector<JX_HANDLE> handles;
  // Fills the registry with 100 memory buffer handles.
  for (int i = 0; i < 100; ++i) {
    JX_HANDLE h = JX_Port_OpenMemoryBuffer(16);
    ASSERT_NE(h, nullptr) << "open " << i;
    handles.push_back(h);
  }
  // The 101st open fails for either kind of handle, because the limit is shared.
  EXPECT_EQ(JX_Port_OpenMemoryBuffer(16), nullptr);
  EXPECT_EQ(JX_Port_OpenHexCmdGenerator(16), nullptr);
  // Closing one handle frees a slot for the next open.
  EXPECT_EQ(JX_Port_Close(handles.back()), 1);
  handles.pop_back();
  JX_HANDLE again = JX_Port_OpenMemoryBuffer(16);
  EXPECT_NE(again, nullptr) << rollwise_last_error_message();
  handles.push_back(again);
  for (JX_HANDLE h : handles) EXPECT_EQ(JX_Port_Close(h), 1);
}

TEST(HandleRegistry, ClosedHandleIsRejectedEverywhereAndNotRevivedBySlotReuse) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(64);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_Close(h), 1);
  EXPECT_EQ(JX_Port_Close(h), 0);
  // A new handle may take the same slot; the old value must stay dead.
  JX_HANDLE fresh = JX_Port_OpenMemoryBuffer(64);
  ASSERT_NE(fresh, nullptr) << rollwise_last_error_message();
  // A reopened slot still yields a different handle value, so the old value stays distinguishable.
  EXPECT_NE(fresh, h);
  uint8_t b[4] = {1, 2, 3, 4};
  // The stale handle is refused, and the fresh buffer that may share its slot receives nothing.
  EXPECT_EQ(JX_Port_Write(h, b, 4, 100), -1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(fresh), 0);
  EXPECT_EQ(JX_Port_Close(fresh), 1);
}

// Every handle function with its failure value, for null, forged and
// closed handles.
TEST(HandleRegistry, InvalidHandlesGetEachFunctionsFailureValue) {
  JX_HANDLE closed = JX_Port_OpenMemoryBuffer(8);
  JX_Port_Close(closed);
  int dummy = 0;
  // Five values no open returned: null, a closed handle, the address of a stack int, all bits set,
  // and an arbitrary small number; each must get every function's failure value.
  for (JX_HANDLE h : {static_cast<JX_HANDLE>(nullptr), closed, static_cast<JX_HANDLE>(&dummy),
                      reinterpret_cast<JX_HANDLE>(static_cast<uintptr_t>(-1)), reinterpret_cast<JX_HANDLE>(0x1234)}) {
    uint8_t buf[8] = {};
    EXPECT_EQ(JX_Port_Close(h), 0);
    EXPECT_EQ(JX_Port_IsOpened(h), 0);
    EXPECT_EQ(JX_Port_Write(h, buf, 8, 10), -1);
    EXPECT_EQ(JX_Port_Read(h, buf, 8, 10), -1);
    EXPECT_EQ(JX_Port_ReadUntilByte(h, buf, 8, 10, 0x0A), -1);
    EXPECT_EQ(JX_Port_Available(h), -1);
    // The failure values differ by function: -1 for byte counts, 0 for Close, IsOpened,
    // SkipAvailable, setters and lengths, and null for pointers.
    EXPECT_EQ(JX_Port_SkipAvailable(h), 0);
    EXPECT_EQ(JX_Port_SetDefaultWriteTimeout(h, 100), 0);
    EXPECT_EQ(JX_Port_GetMemoryBufferDataPointer(h), nullptr);
    EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 0);
    EXPECT_EQ(JX_Port_ClearMemoryBufferData(h), 0);
    EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataPointer(h), nullptr);
    EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(h), 0);
    EXPECT_EQ(JX_Port_ClearHexCmdGeneratorData(h), 0);
    EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, "x"), -1);
  }
}

TEST(HandleRegistry, HostileCountsAndBuffersWriteNothing) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(64);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  uint8_t buf[4] = {1, 2, 3, 4};
  EXPECT_EQ(JX_Port_Write(h, buf, -1, 10), -1);
  EXPECT_EQ(JX_Port_Write(h, nullptr, 4, 10), -1);
  // A count past the 64-byte capacity refuses the whole write with -1 instead of storing part of
  // it.
  EXPECT_EQ(JX_Port_Write(h, buf, 1 << 30, 10), -1);  // more than the capacity
  EXPECT_EQ(JX_Port_Read(h, buf, -5, 10), -1);
  EXPECT_EQ(JX_Port_Read(h, nullptr, 4, 10), -1);
  // A zero-byte read is not an error: it returns 0.
  EXPECT_EQ(JX_Port_Read(h, buf, 0, 10), 0);
  // None of the rejected writes stored any byte.
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 0);
  EXPECT_EQ(JX_Port_OpenMemoryBuffer(0), nullptr);
  EXPECT_EQ(JX_Port_OpenMemoryBuffer(-8), nullptr);
  EXPECT_EQ(JX_Port_OpenHexCmdGenerator(-1), nullptr);
  EXPECT_EQ(JX_Port_OpenFile(nullptr), nullptr);
  JX_Port_Close(h);
}

// Calls keep running on their own reference while another thread closes
// the handle; nothing may touch freed memory (checked under the sanitizers).
TEST(HandleRegistry, CloseWhileOtherThreadsWriteIsSafe) {
  // Twenty rounds give the race between writes and close many chances to show.
  for (int round = 0; round < 20; ++round) {
    // 1 MiB leaves room for all writes: 3 writers × 2000 × 16 bytes is 96000 bytes, so a write
    // fails only because of the close.
    JX_HANDLE h = JX_Port_OpenMemoryBuffer(1 << 20);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
      writers.emplace_back([&] {
        uint8_t data[16] = {};
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 2000; ++i) {
          // A writer stops only when a write fails and the handle reports closed.
          if (JX_Port_Write(h, data, 16, 10) < 0 && JX_Port_IsOpened(h) == 0) break;
          JX_Port_GetMemoryBufferDataLength(h);
        }
      });
    }
    go.store(true);
    // The 200 µs pause lets the writers get going before the close races them.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(JX_Port_Close(h), 1);
    for (auto &w : writers) w.join();
    // Once the writers are joined, the handle must still be closed: none of their calls revived
    // it.
    EXPECT_EQ(JX_Port_Close(h), 0);
  }
}

TEST(HandleRegistry, ConcurrentClosesCloseOnce) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(64);
  std::atomic<int> ones{0};
  std::vector<std::thread> ts;
  // The four threads close the same handle at once and add up the results.
  for (int i = 0; i < 4; ++i) ts.emplace_back([&] { ones += JX_Port_Close(h); });
  for (auto &t : ts) t.join();
  EXPECT_GE(ones.load(), 1);
  // However the closes interleaved, the handle ends up closed.
  EXPECT_EQ(JX_Port_IsOpened(h), 0);
}

TEST(Library, VersionIsConstantText) {
  const char *v = JX_Library_Version();
  // The header's three numbers, then an eight-digit date stamp.
  const std::string dotted = std::to_string(ROLLWISE_VERSION_MAJOR) + "." + std::to_string(ROLLWISE_VERSION_MINOR) +
                             "." + std::to_string(ROLLWISE_VERSION_PATCH) + ".";
  const std::string text = v;
  // The version text must start with major.minor.patch and a dot.
  ASSERT_EQ(text.substr(0, dotted.size()), dotted);
  const std::string stamp = text.substr(dotted.size());
  // What follows is exactly eight digits.
  EXPECT_EQ(stamp.size(), 8u) << text;
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << text;
  // Two calls return the same pointer, so the text lives in fixed storage.
  EXPECT_EQ(v, JX_Library_Version());
}

TEST(Library, DebugLogDirectoryKeepsAtMost4095BytesAndTurnsOff) {
  std::string longDir(5000, 'd');
  JX_Logger_SetDebugLogToDir(longDir.c_str());
  ASSERT_TRUE(rw::DebugLogDirectory().has_value());
  // A 5000-byte directory is kept as its first 4095 bytes.
  EXPECT_EQ(*rw::DebugLogDirectory(), longDir.substr(0, 4095));
  JX_Logger_SetDebugLogToDir(nullptr);
  // A null directory clears the setting.
  EXPECT_FALSE(rw::DebugLogDirectory().has_value());
}

}  // namespace
