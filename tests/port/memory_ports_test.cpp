// Memory, hex-text and file ports through the exported functions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <thread>
#include <vector>

#include "base/manual_clock.h"
#include "rollwise.h"
#include "tests/support/manual_clock_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Capacity 4: "abc" fits, "de" would make 5, so it is refused whole with -1 and the length stays
// 3; "d" then fills it exactly.
TEST(MemoryPort, WritesAreTakenWholeOrNotAtAll) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(4);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_Write(h, "abc", 3, 10), 3);
  EXPECT_EQ(JX_Port_Write(h, "de", 2, 10), -1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 3);
  EXPECT_EQ(JX_Port_Write(h, "d", 1, 10), 1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 4);
  EXPECT_EQ(std::memcmp(JX_Port_GetMemoryBufferDataPointer(h), "abcd", 4), 0);
  const unsigned char *before = JX_Port_GetMemoryBufferDataPointer(h);
  EXPECT_EQ(JX_Port_ClearMemoryBufferData(h), 1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 0);
  // Clearing resets the length and keeps the same storage.
  EXPECT_EQ(JX_Port_GetMemoryBufferDataPointer(h), before);  // the buffer never moves
  uint8_t b[4];
  // Returns 0 at once instead of waiting out the 20 ms.
  EXPECT_EQ(JX_Port_Read(h, b, 4, 20), 0);  // no input on this port
  EXPECT_EQ(JX_Port_Available(h), 0);
  JX_Port_Close(h);
}

// Each byte becomes two upper-case hex digits and a space, and a line ends with \r\n: two bytes
// give 2 × 3 + 2 = 8 characters.
TEST(HexGenerator, EachWriteIsOneUpperCaseLine) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(9);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  const uint8_t init[] = {0x1B, 0x40};
  EXPECT_EQ(JX_Port_Write(h, init, 2, 10), 2);
  EXPECT_STREQ(JX_Port_GetHexCmdGeneratorDataPointer(h), "1B 40 \r\n");
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(h), 8);
  EXPECT_EQ(JX_Port_Write(h, init, 1, 10), -1);  // 8 + 6 does not fit
  EXPECT_EQ(JX_Port_ClearHexCmdGeneratorData(h), 1);
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(h), 0);
  // Returns the string's 4 bytes, though the line stored is 6 characters with its \r\n.
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, "note"), 4);
  EXPECT_STREQ(JX_Port_GetHexCmdGeneratorDataPointer(h), "note\r\n");
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, "x"), -1);  // 6 + 1 + 3 > 9
  // A null string is refused with -1.
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, nullptr), -1);
  JX_Port_Close(h);

  JX_HANDLE wide = JX_Port_OpenHexCmdGenerator(64);
  const uint8_t all[] = {0x00, 0x0F, 0xA5, 0xFF};
  JX_Port_Write(wide, all, 4, 10);
  // A zero byte is written as "00", so the text stays one C string.
  EXPECT_STREQ(JX_Port_GetHexCmdGeneratorDataPointer(wide), "00 0F A5 FF \r\n");
  JX_Port_Close(wide);
}

// A line of the caller's own text and a command written at the same time
// from another thread: both whole, the text ending where its length says.
TEST(HexGenerator, OwnLinesAndCommandsFromTwoThreadsStayWhole) {
  // Ten rounds, each with a fresh 1 MiB generator.
  for (int round = 0; round < 10; ++round) {
    JX_HANDLE h = JX_Port_OpenHexCmdGenerator(1 << 20);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    constexpr int kCalls = 10000;
    std::thread notes([&] {
      for (int i = 0; i < kCalls; ++i) JX_Port_WriteHexCmdGeneratorString(h, "note");
    });
    const uint8_t init[] = {0x1B, 0x40};
    for (int i = 0; i < kCalls; ++i) JX_Port_Write(h, init, 2, 1000);
    notes.join();
    const char *text = JX_Port_GetHexCmdGeneratorDataPointer(h);
    ASSERT_EQ(std::strlen(text), static_cast<size_t>(JX_Port_GetHexCmdGeneratorDataLength(h))) << "round " << round;
    ASSERT_EQ(std::strlen(text), static_cast<size_t>(kCalls) * (6 + 8));
    JX_Port_Close(h);
  }
}

// Nothing can ever arrive on a memory, hex or file handle: a read says so
// at once instead of waiting out its time-out.
TEST(CollectingPorts, ReadsSayAtOnceThatNothingCanArrive) {
  const std::string path = rwtest::ProcessTempDir() + "rollwise_read_file_port.bin";
  // A file handle is included too; its path is removed afterwards.
  for (JX_HANDLE h : {JX_Port_OpenMemoryBuffer(16), JX_Port_OpenHexCmdGenerator(64), JX_Port_OpenFile(path.c_str())}) {
    ASSERT_NE(h, nullptr);
    rw::ManualClock clock;
    int read = -1, until = -1, reason = 0;
    // RunOnClock returns how long the manual clock advanced; 0 means neither read waited for its
    // 60000 ms.
    const auto waited = rwtest::RunOnClock(clock, [&] {
      uint8_t b[4];
      read = JX_Port_Read(h, b, 4, 60000);
      // Read after the first call, before ReadUntilByte can change it.
      reason = rollwise_last_error();
      until = JX_Port_ReadUntilByte(h, b, 4, 60000, '\n');
    });
    EXPECT_EQ(read, 0);
    EXPECT_EQ(until, 0);
    EXPECT_EQ(reason, ROLLWISE_E_NOT_SUPPORTED);
    EXPECT_EQ(waited.count(), 0);
    JX_Port_Close(h);
  }
  std::remove(path.c_str());
}

TEST(PortKinds, KindSpecificFunctionsIgnoreOtherKinds) {
  JX_HANDLE mem = JX_Port_OpenMemoryBuffer(16), hex = JX_Port_OpenHexCmdGenerator(64);
  JX_Port_Write(mem, "a", 1, 10);
  JX_Port_Write(hex, "a", 1, 10);
  // A kind-specific getter on a handle of the other kind gives 0.
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(hex), 0);
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(mem), 0);
  EXPECT_EQ(JX_Port_ClearMemoryBufferData(hex), 0);
  // The hex handle took "a" as the byte 0x61: "61 \r\n" is 5 characters.
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(hex), 5);
  // Writing a text line to a memory handle is refused with -1.
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(mem, "x"), -1);
  JX_Port_Close(mem);
  JX_Port_Close(hex);
}

// Removed first so the file starts empty; both handles are open at once and each write is appended
// in turn.
TEST(FilePort, TwoHandlesAppendToTheSameFile) {
  std::string path = rwtest::ProcessTempDir() + "rollwise_file_port.bin";
  std::remove(path.c_str());
  JX_HANDLE a = JX_Port_OpenFile(path.c_str());
  JX_HANDLE b = JX_Port_OpenFile(path.c_str());
  ASSERT_NE(a, nullptr) << rollwise_last_error_message();
  ASSERT_NE(b, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_Write(a, "one;", 4, 10), 4);
  // Close returns 1 when it closes the handle.
  EXPECT_EQ(JX_Port_Close(a), 1);
  EXPECT_EQ(JX_Port_Write(b, "two;", 4, 10), 4);
  EXPECT_EQ(JX_Port_Close(b), 1);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "one;two;");
}

}  // namespace
