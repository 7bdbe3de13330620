// Maintenance packets on the wire and the receiver that cuts them out of a
// byte stream, including its recovery from damaged headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/packet_codec.h"
#include "codec/packet_stream_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Got {
  uint16_t cmd;
  uint32_t para;
  Bytes data;
  bool operator==(const Got &) const = default;
};

std::vector<Got> FeedAll(rw::PacketReceiver &r, const Bytes &stream) {
  std::vector<Got> out;
  for (uint8_t b : stream) {
    if (r.Feed(b)) {
      const auto &p = r.Packet();
      out.push_back({p.cmd, p.para, Bytes(p.data, p.data + p.length)});
    }
  }
  return out;
}

Bytes Packet(uint16_t cmd, uint32_t para, const Bytes &data = {}) {
  return rw::BuildPacket(0xFF, cmd, para, data.data(), static_cast<uint32_t>(data.size()));
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PacketCodec, CommunicationTestIsTheDocumentedTwentyBytes) {
  const std::string query = "DEVICE??";
  Bytes p = rw::BuildPacket(0xFF, 0x0020, 0, reinterpret_cast<const uint8_t *>(query.data()), 8);
  Bytes expected = {0x03, 0xFF, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xD4, 0x18,
                    'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};
  EXPECT_EQ(p, expected);
  // No data: twelve bytes and a zero data check.
  Bytes empty = Packet(0x00FD, 0x12345678);
  ASSERT_EQ(empty.size(), 12u);
  EXPECT_EQ(empty[11], 0);
  EXPECT_EQ(empty[4], 0x78);
  EXPECT_EQ(empty[7], 0x12);
}

TEST(PacketCodec, LengthKeepsOnlyItsLowSixteenBits) {
  Bytes data(65536 + 3, 0x5A);
  Bytes p = rw::BuildPacket(0xFF, 0x2E, 0, data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(p.size(), 12u + 3u);
  EXPECT_EQ(p[8], 3);
  EXPECT_EQ(p[9], 0);
}

TEST(PacketReceiver, CutsPacketsOutOfAStream) {
  const Bytes ack = Packet(0x2E, 0x100);
  const Bytes reply = Packet(0x2C, 0x1000, {1, 2, 3});
  Bytes badHeader = reply;
  badHeader[10] ^= 0xFF;
  Bytes badData = reply;
  badData[13] ^= 0xFF;
  // A damaged header hides the real start of the next packet: the 03 at
  // its third byte begins a packet that arrives whole from there on.
  Bytes lostStart = Cat({{0x03, 0x77}, ack});
  struct Case {
    const char *name;
    Bytes stream;
    std::vector<Got> checked, unchecked;
  };
  const std::vector<Case> cases = {
      {"noise before the start byte", Cat({{0x41, 0x00, 0xFF}, ack}), {{0x2E, 0x100, {}}}, {{0x2E, 0x100, {}}}},
      {"empty data completes at twelve bytes", ack, {{0x2E, 0x100, {}}}, {{0x2E, 0x100, {}}}},
      {"two packets back to back", Cat({reply, ack}), {{0x2C, 0x1000, {1, 2, 3}}, {0x2E, 0x100, {}}},
       {{0x2C, 0x1000, {1, 2, 3}}, {0x2E, 0x100, {}}}},
      {"wrong data check", Cat({badData, ack}), {{0x2E, 0x100, {}}}, {{0x2C, 0x1000, {1, 0xFD, 3}}, {0x2E, 0x100, {}}}},
      {"wrong header check", Cat({badHeader, ack}), {{0x2E, 0x100, {}}},
       {{0x2C, 0x1000, {1, 2, 3}}, {0x2E, 0x100, {}}}},
      {"resynchronises on a 03 inside a bad header", lostStart, {{0x2E, 0x100, {}}}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    rw::PacketReceiver checked;
    EXPECT_EQ(FeedAll(checked, c.stream), c.checked);
    if (std::string(c.name).find("resynchronises") != std::string::npos) continue;
    rw::PacketReceiver unchecked;
    unchecked.SetChecks(false, false);
    EXPECT_EQ(FeedAll(unchecked, c.stream), c.unchecked);
  }
}

TEST(PacketReceiver, ResynchronisesOnlyWhereAHeaderCanStart) {
  const Bytes ack = Packet(0x2E, 0x200);
  // A 03 right after the start byte is taken only when the eleven bytes
  // from it already form a valid header: here they are the first eleven of
  // a real packet whose start byte was lost, so reception continues inside
  // it and the packet completes with its twelfth byte.
  Bytes shifted = Cat({{0x03}, ack});
  rw::PacketReceiver r;
  EXPECT_EQ(FeedAll(r, shifted), (std::vector<Got>{{0x2E, 0x200, {}}}));
  // The same position with eleven bytes that do not check out is skipped,
  // and a later 03 is taken instead.
  Bytes noise = {0x03, 0x03, 0x11, 0x22, 0x33, 0x03, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
  rw::PacketReceiver r2;
  EXPECT_TRUE(FeedAll(r2, noise).empty());
  EXPECT_FALSE(r2.Idle());  // waiting inside the header that began at position 5
  EXPECT_EQ(FeedAll(r2, Bytes(5, 0x00)), std::vector<Got>{});
}

TEST(PacketReceiver, LargestPacketFitsAndLeavesTheReceiverReady) {
  Bytes data(65535);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  rw::PacketReceiver r;
  auto got = FeedAll(r, Cat({Packet(0x2C, 7, data), Packet(0x20, 0, {'o', 'k'})}));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data, data);
  EXPECT_EQ(got[1].data, (Bytes{'o', 'k'}));
  EXPECT_TRUE(r.Idle());
}

}  // namespace
