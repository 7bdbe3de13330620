// Firmware update and flash read over UDP, from the Windows DLL to the
// Linux virtual printer's maintenance service.
#include <gtest/gtest.h>
#include <rollwise.h>

#include <vector>

#include "wine_support.h"

namespace {

JX_HANDLE OpenMaintenance() {
  return JX_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", wintest::EnvPort("ROLLWISE_VP_UDP"));
}

TEST(Maintenance, UpdateOverUdpArrivesByteExact) {
  // Not a multiple of the 256-byte packet, so the last packet is short.
  std::vector<uint8_t> program(70000 + 77);
  uint32_t x = 2463534242u;
  for (auto &b : program) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = static_cast<uint8_t>(x);
  JX_HANDLE h = OpenMaintenance();
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  ASSERT_EQ(JX_Proto_UpdateProgramFromData(h, program.data(), static_cast<int>(program.size()), nullptr, nullptr,
                                           nullptr),
            1)
      << rollwise_last_error_message();
  JX_Port_Close(h);
  EXPECT_EQ(wintest::ReadFileBytes(wintest::Env("ROLLWISE_PROGRAM_OUT")), program);
}

TEST(Maintenance, FlashReadReturnsThePrintersImage) {
  const std::vector<uint8_t> image = wintest::ReadFileBytes(wintest::Env("ROLLWISE_FLASH_FILE"));
  ASSERT_GE(image.size(), 5000u);
  JX_HANDLE h = OpenMaintenance();
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  std::vector<uint8_t> read(5000);
  ASSERT_EQ(JX_Proto_ReadFlash(h, 100, read.data(), static_cast<int>(read.size()), nullptr, nullptr, nullptr), 1)
      << rollwise_last_error_message();
  JX_Port_Close(h);
  EXPECT_EQ(read, std::vector<uint8_t>(image.begin() + 100, image.begin() + 5100));
}

}  // namespace
