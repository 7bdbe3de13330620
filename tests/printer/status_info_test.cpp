// The status getters and the label adjustment command on a handle whose
// status record is filled by hand: conversions, NULL outputs, truncation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "codec/packet_codec.h"
#include "rollwise.h"
#include "sdk/received_handler.h"
#include "sdk/registry.h"
#include "sdk/status_record.h"

namespace {

// Each test gets a fresh 256-byte memory handle. No printer answers it, so the status record
// changes only through Packet.
class StatusInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = JX_Port_OpenMemoryBuffer(256);
    ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
  }
  void TearDown() override { JX_Port_Close(handle); }
  // Hands the built 8-byte status packet to the receive handler as if the port had read it, which
  // updates the handle's status record.
  void Packet(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) {
    auto p = rw::MakeStatusPacket(type, p1, p2, p3, p4, p5);
    rw::OnPortReceived(p.data(), 8, handle);
  }
  // Clears after reading, so each call returns only the bytes sent since the previous call.
  std::vector<uint8_t> Sent() {
    const uint8_t *d = JX_Port_GetMemoryBufferDataPointer(handle);
    std::vector<uint8_t> out(d, d + JX_Port_GetMemoryBufferDataLength(handle));
    JX_Port_ClearMemoryBufferData(handle);
    return out;
  }
  JX_HANDLE handle = nullptr;
};

TEST_F(StatusInfo, LabelAdjustmentNeedsTheThirdResolutionValue) {
  double a = 7, b = 7;
  // Before any type-1 packet there is no third resolution value, so the getter returns 0 and
  // leaves its outputs untouched.
  EXPECT_EQ(JX_Printer_GetPrinterLabelPositionAdjustmentInfo(handle, &a, &b, nullptr), 0);
  EXPECT_EQ(a, 7);
  // Without a resolution the command still goes out, with zero dots.
  EXPECT_EQ(JX_Printer_SetPrinterLabelPositionAdjustmentInfo(handle, 1.5, 1.5), 1);
  // The check byte is the XOR of 53 and the two dot bytes, here 53 ^ 00 ^ 00.
  EXPECT_EQ(Sent(), std::vector<uint8_t>({0x1F, 0x28, 0x4C, 0x04, 0x00, 0x53, 0x00, 0x00, 0x53}));

  // Third resolution value 8. The type-4 bytes are dot counts: 0x10 = 16, and 16 / 8 = 2.0 for a;
  // 0xFE as a signed byte is -2, and -2 / 8 = -0.25 for b.
  Packet(1, 0, 0, 8, 203, 72);
  Packet(4, 0xFE, 0x10, 0, 0, 0);
  uint64_t when = 0;
  EXPECT_EQ(JX_Printer_GetPrinterLabelPositionAdjustmentInfo(handle, &a, &b, &when), 1);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, -0.25);
  EXPECT_GT(when, 0u);
  // Every output may be null, and the call still succeeds.
  EXPECT_EQ(JX_Printer_GetPrinterLabelPositionAdjustmentInfo(handle, nullptr, nullptr, nullptr), 1);
}

TEST_F(StatusInfo, LabelAdjustmentSendsTheLowBytesOfTruncatedDots) {
  Packet(1, 0, 0, 8, 203, 72);
  struct Case {
    double a, b;
    uint8_t ta, tb;
  };
  // Dots are value * 8, truncated toward zero and then cut to a byte: 40 * 8 = 320 = 0x140 sends
  // 40, and -320 sends C0. NaN, infinity and 1e300 all send 0.
  const Case cases[] = {
      {2.0, -0.25, 0x10, 0xFE},
      {0.99 / 8, -0.99 / 8, 0x00, 0x00},  // toward zero
      {40.0, -40.0, 0x40, 0xC0},          // 320 dots keep their low byte
      {std::nan(""), std::numeric_limits<double>::infinity(), 0x00, 0x00},
      {1e300, -1e300, 0x00, 0x00},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_EQ(JX_Printer_SetPrinterLabelPositionAdjustmentInfo(handle, c.a, c.b), 1);
    const uint8_t check = static_cast<uint8_t>(0x53 ^ c.ta ^ c.tb);
    // b's byte goes before a's.
    EXPECT_EQ(Sent(), std::vector<uint8_t>({0x1F, 0x28, 0x4C, 0x04, 0x00, 0x53, c.tb, c.ta, check}));
  }
}

TEST_F(StatusInfo, GettersCopyTheRecordAndSkipNullOutputs) {
  // A type-0 packet fills the status: its third byte is the error word (0x43) and its second the
  // info word (0x21).
  Packet(0, 0, 0x21, 0x43, 0, 2);
  Packet(2, 1, 2, 3, 4, 0);
  Packet(3, 1, 2, 3, 4, 0);
  uint64_t error = 0, info = 0, t1 = 0, t2 = 0, t3 = 0;
  unsigned printed = 0, received = 0;
  EXPECT_EQ(JX_Printer_GetPrinterStatusInfo(handle, &error, &info, &t1), 1);
  EXPECT_EQ(JX_Printer_GetPrinterPrintedInfo(handle, &printed, &t2), 1);
  EXPECT_EQ(JX_Printer_GetPrinterReceivedInfo(handle, &received, &t3), 1);
  EXPECT_EQ(error, 0x43u);
  EXPECT_EQ(info, 0x21u);
  // The same bytes 1, 2, 3, 4 read little-endian for printed and big-endian for received.
  EXPECT_EQ(printed, 0x04030201u);
  EXPECT_EQ(received, 0x01020304u);
  // Timestamps follow the order in which the packets arrived.
  EXPECT_TRUE(t1 > 0 && t2 >= t1 && t3 >= t2);
  EXPECT_EQ(JX_Printer_GetPrinterStatusInfo(handle, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(JX_Printer_GetPrinterResolutionInfo(handle, nullptr, nullptr, nullptr), 1);

  EXPECT_EQ(JX_Printer_GetPrinterStatusInfo(nullptr, &error, &info, &t1), 0);
  EXPECT_EQ(JX_Printer_GetPrinterPrintedInfo(nullptr, &printed, &t2), 0);
  EXPECT_EQ(JX_Printer_GetPrinterReceivedInfo(nullptr, &received, &t3), 0);
  EXPECT_EQ(JX_Printer_GetPrinterResolutionInfo(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(JX_Printer_GetPrinterLabelPositionAdjustmentInfo(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(JX_Printer_SetPrinterLabelPositionAdjustmentInfo(nullptr, 1, 1), 0);
}

TEST_F(StatusInfo, FirmwareVersionIsCutToTheBufferAndAlwaysTerminated) {
  const char text[] = "FW1.2.3456";
  // A communication-test reply carrying the 10 version characters with no terminator.
  const auto reply = rw::BuildPacket(0xFF, rw::kCmdCommunicationTest, 0, reinterpret_cast<const uint8_t *>(text), 10);
  rw::OnPortReceived(reply.data(), static_cast<int>(reply.size()), handle);
  char buffer[16];
  // Filled with 'z' so any byte written past the given size would show.
  std::memset(buffer, 'z', sizeof buffer);
  int required = 0;
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(handle, buffer, 4, &required), 1);
  EXPECT_STREQ(buffer, "FW1");
  // required is the full length plus the terminator, 10 + 1, even though the text was cut.
  EXPECT_EQ(required, 11);
  EXPECT_EQ(buffer[4], 'z') << "nothing beyond the given size";
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(handle, buffer, sizeof buffer, nullptr), 1);
  EXPECT_STREQ(buffer, "FW1.2.3456");
  // A zero size, a null buffer and a negative size are not errors; the call still returns 1.
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(handle, buffer, 0, &required), 1);
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(handle, nullptr, 100, &required), 1);
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(handle, buffer, -5, nullptr), 1);
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(nullptr, buffer, 16, &required), 0);
}

}  // namespace
