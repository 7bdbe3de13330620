// Memory, hex-text and file ports through the exported functions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "rollwise.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(MemoryPort, WritesAreTakenWholeOrNotAtAll) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(JX_Port_Write(h, "abc", 3, 10), 3);
  EXPECT_EQ(JX_Port_Write(h, "de", 2, 10), -1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 3);
  EXPECT_EQ(JX_Port_Write(h, "d", 1, 10), 1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 4);
  EXPECT_EQ(std::memcmp(JX_Port_GetMemoryBufferDataPointer(h), "abcd", 4), 0);
  const unsigned char *before = JX_Port_GetMemoryBufferDataPointer(h);
  EXPECT_EQ(JX_Port_ClearMemoryBufferData(h), 1);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(h), 0);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataPointer(h), before);  // the buffer never moves
  uint8_t b[4];
  EXPECT_EQ(JX_Port_Read(h, b, 4, 20), 0);  // no input on this port
  EXPECT_EQ(JX_Port_Available(h), 0);
  JX_Port_Close(h);
}

TEST(HexGenerator, EachWriteIsOneUpperCaseLine) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(9);
  ASSERT_NE(h, nullptr);
  const uint8_t init[] = {0x1B, 0x40};
  EXPECT_EQ(JX_Port_Write(h, init, 2, 10), 2);
  EXPECT_STREQ(JX_Port_GetHexCmdGeneratorDataPointer(h), "1B 40 \r\n");
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(h), 8);
  EXPECT_EQ(JX_Port_Write(h, init, 1, 10), -1);  // 8 + 6 does not fit
  EXPECT_EQ(JX_Port_ClearHexCmdGeneratorData(h), 1);
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(h), 0);
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, "note"), 4);
  EXPECT_STREQ(JX_Port_GetHexCmdGeneratorDataPointer(h), "note\r\n");
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, "x"), -1);  // 6 + 1 + 3 > 9
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(h, nullptr), -1);
  JX_Port_Close(h);

  JX_HANDLE wide = JX_Port_OpenHexCmdGenerator(64);
  const uint8_t all[] = {0x00, 0x0F, 0xA5, 0xFF};
  JX_Port_Write(wide, all, 4, 10);
  EXPECT_STREQ(JX_Port_GetHexCmdGeneratorDataPointer(wide), "00 0F A5 FF \r\n");
  JX_Port_Close(wide);
}

TEST(PortKinds, KindSpecificFunctionsIgnoreOtherKinds) {
  JX_HANDLE mem = JX_Port_OpenMemoryBuffer(16), hex = JX_Port_OpenHexCmdGenerator(64);
  JX_Port_Write(mem, "a", 1, 10);
  JX_Port_Write(hex, "a", 1, 10);
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(hex), 0);
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(mem), 0);
  EXPECT_EQ(JX_Port_ClearMemoryBufferData(hex), 0);
  EXPECT_EQ(JX_Port_GetHexCmdGeneratorDataLength(hex), 5);
  EXPECT_EQ(JX_Port_WriteHexCmdGeneratorString(mem, "x"), -1);
  JX_Port_Close(mem);
  JX_Port_Close(hex);
}

TEST(FilePort, TwoHandlesAppendToTheSameFile) {
  std::string path = rwtest::ProcessTempDir() + "rollwise_file_port.bin";
  std::remove(path.c_str());
  JX_HANDLE a = JX_Port_OpenFile(path.c_str());
  JX_HANDLE b = JX_Port_OpenFile(path.c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(JX_Port_Write(a, "one;", 4, 10), 4);
  EXPECT_EQ(JX_Port_Close(a), 1);
  EXPECT_EQ(JX_Port_Write(b, "two;", 4, 10), 4);
  EXPECT_EQ(JX_Port_Close(b), 1);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "one;two;");
}

}  // namespace
