// The ports that need no printer, on Windows: a memory buffer, a file and
// the hex generator hold the bytes the same commands make.
#include <gtest/gtest.h>
#include <rollwise.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wine_support.h"

namespace {

// Reset, "AB" and a line feed, then a full cut: what each port must hold.
const std::vector<uint8_t> kExpected = {0x1B, 0x40, 'A', 'B', '\n'};

void Write(JX_HANDLE h) {
  ASSERT_EQ(JX_Pos_ResetPrinter(h), 1) << rollwise_last_error_message();
  ASSERT_EQ(JX_Pos_PrintText(h, "AB\n"), 1) << rollwise_last_error_message();
}

TEST(LocalPorts, MemoryBufferHoldsTheCommandBytes) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(1024);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  Write(h);
  const int n = JX_Port_GetMemoryBufferDataLength(h);
  const unsigned char *p = JX_Port_GetMemoryBufferDataPointer(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + n), kExpected);
  JX_Port_Close(h);
}

TEST(LocalPorts, HexGeneratorWritesOneLinePerWrite) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(1024);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  Write(h);
  const char *text = JX_Port_GetHexCmdGeneratorDataPointer(h);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, JX_Port_GetHexCmdGeneratorDataLength(h)), "1B 40 \r\n41 42 0A \r\n");
  JX_Port_Close(h);
}

TEST(LocalPorts, FileReceivesTheSameBytesThroughAWindowsPath) {
  const std::string path = wintest::Env("ROLLWISE_WORK_DIR") + "\\local_port.bin";
  std::remove(path.c_str());
  JX_HANDLE h = JX_Port_OpenFile(path.c_str());
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  Write(h);
  JX_Port_Close(h);
  EXPECT_EQ(wintest::ReadFileBytes(path), kExpected);
}

}  // namespace
