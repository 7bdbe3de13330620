// The reply queue with a device the test plays itself on a pseudo-terminal:
// only the reply with the request's cmd and para counts, replies nobody
// took wait until the next retry sequence, and the communication test's
// reply becomes the firmware text.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "maintenance/exchange.h"
#include "codec/packet_codec.h"
#include "rollwise.h"
#include "sdk/registry.h"
#include "support/pty_port.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Reply(uint16_t cmd, uint32_t para, const std::string &data = {}) {
  return rw::BuildPacket(0x00, cmd, para, reinterpret_cast<const uint8_t *>(data.data()),
                         static_cast<uint32_t>(data.size()));
}

class PlayedDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = JX_Proto_OpenCom(dev.slavePath.c_str(), 115200, 8, 0, 0);
    ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
    JX_Proto_SetWorkEnabled(handle, 1);
  }
  void TearDown() override { JX_Port_Close(handle); }
  // Answers the next request (of `requestSize` bytes) with `replies`.
  std::thread Answer(size_t requestSize, std::vector<Bytes> replies) {
    return std::thread([this, requestSize, replies] {
      dev.Receive(requestSize);
      for (const auto &r : replies) dev.Send(r.data(), r.size());
    });
  }
  std::string Firmware() {
    char text[512] = {};
    JX_Printer_GetPrinterFirmwareVersion(handle, text, sizeof text, nullptr);
    return text;
  }

  rwtest::PtyDevice dev;
  JX_HANDLE handle = nullptr;
};

TEST_F(PlayedDevice, OnlyTheMatchingReplyCountsAndTheRestWaits) {
  std::thread device = Answer(12, {Reply(0xFD, 6), Reply(0xFE, 5), Reply(0xFD, 5), Reply(0xFD, 5)});
  EXPECT_EQ(JX_Proto_SendPackageAndRecvResponseWithRetry(handle, 0xFF, 0xFD, 5, 0, nullptr, 1000, 1000, 0, nullptr,
                                                         nullptr, 1),
            1);
  device.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  rw::HandleRef h(handle);
  ASSERT_TRUE(h);
  // The reply with the other para is still queued: a plain exchange for it
  // succeeds although the device answers nothing more.
  EXPECT_TRUE(rw::Exchange(*h, rw::Request{0xFF, 0xFD, 6, nullptr, 0}, 1000, 200).has_value());
  // A retry sequence starts by dropping what is left, so the second reply
  // to para 5 no longer counts.
  EXPECT_FALSE(rw::ExchangeWithRetry(*h, rw::Request{0xFF, 0xFD, 5, nullptr, 0}, rw::Timing{1000, 200, 1}).has_value());
}

TEST_F(PlayedDevice, CommunicationTestRepliesBecomeTheFirmwareText) {
  const std::string longText(300, 'v');
  std::thread device = Answer(20, {Reply(0x20, 0, longText)});
  char reply[400];
  int length = 0;
  EXPECT_EQ(JX_Proto_CommunicationTest(handle, 0xFF, 1000, 1000, sizeof reply, reply, &length, 1), 1);
  device.join();
  EXPECT_EQ(length, 300);
  EXPECT_EQ(Firmware(), std::string(255, 'v'));
  device = Answer(20, {Reply(0x20, 0, "short")});
  EXPECT_EQ(JX_Proto_CommunicationTest(handle, 0xFF, 1000, 1000, sizeof reply, reply, &length, 1), 1);
  device.join();
  EXPECT_EQ(Firmware(), "short");
}

TEST_F(PlayedDevice, ABlockWaitsForTheWholeGroupOfAcknowledgements) {
  Bytes data(600, 0x42);
  // The device acknowledges the three packets out of order.
  std::thread device = Answer(3 * 12 + 600, {Reply(0x2E, 0x10200), Reply(0x2E, 0x10000), Reply(0x2E, 0x10100)});
  EXPECT_EQ(JX_Proto_SendDataWithRetry(handle, 0xFF, 0x2E, 0x10000, 600, data.data(), 256, 1000, 1000, 1), 1);
  device.join();
  // One acknowledgement missing: the round fails after its time-out.
  device = Answer(3 * 12 + 600, {Reply(0x2E, 0x10000), Reply(0x2E, 0x10100)});
  EXPECT_EQ(JX_Proto_SendDataWithRetry(handle, 0xFF, 0x2E, 0x10000, 600, data.data(), 256, 1000, 300, 1), 0);
  device.join();
}

TEST_F(PlayedDevice, ABlockReadTakesFromEachReplyOnlyWhatItsRequestAskedFor) {
  // The first reply carries more than the 256 bytes asked for; taking it
  // whole would shift the blocks after it.
  std::thread device = Answer(3 * 12, {Reply(0x2C, 0x800, std::string(300, 'A')), Reply(0x2C, 0x900, std::string(256, 'B')),
                                       Reply(0x2C, 0xA00, std::string(100, 'C'))});
  std::string got(600, '.');
  int received = 0;
  EXPECT_EQ(JX_Proto_RecvDataWithRetry(handle, 0xFF, 0x2C, 0x800, 1000, 1000, 600, got.data(), &received, 1), 1);
  device.join();
  EXPECT_EQ(received, 600);
  EXPECT_EQ(got, std::string(256, 'A') + std::string(256, 'B') + std::string(88, 'C'));

  // Replies without data (a read past the end of the flash) copy nothing.
  device = Answer(3 * 12, {Reply(0x2C, 0x800), Reply(0x2C, 0x900), Reply(0x2C, 0xA00)});
  got.assign(600, '.');
  EXPECT_EQ(JX_Proto_RecvDataWithRetry(handle, 0xFF, 0x2C, 0x800, 1000, 1000, 600, got.data(), &received, 1), 1);
  device.join();
  EXPECT_EQ(received, 0);
  EXPECT_EQ(got, std::string(600, '.'));
}

}  // namespace
