// The status packet parser and what each packet type does to the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/status_record.h"

using rw::StatusPacketParser;
using rw::StatusRecord;

namespace {

// Builds an eight-byte status packet: 0x53, the five parameters, the type, and the XOR of the
// first seven bytes as the check byte.
std::vector<uint8_t> Packet(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5, uint8_t type) {
  std::vector<uint8_t> p = {0x53, p1, p2, p3, p4, p5, type, 0};
  for (int i = 0; i < 7; ++i) p[7] ^= p[i];
  return p;
}

// Collects the bytes the parser lets through, in order, and each packet it recognised.
struct Parsed {
  std::vector<uint8_t> passed;
  std::vector<rw::StatusPacket> packets;
};

// Feeds the parser one byte at a time. Each step can release held bytes through passed/passedCount
// and can also hand back a finished packet, so both are gathered after every byte.
Parsed Parse(const std::vector<uint8_t> &bytes) {
  StatusPacketParser parser;
  Parsed out;
  for (uint8_t b : bytes) {
    auto step = parser.Feed(b);
    out.passed.insert(out.passed.end(), step.passed, step.passed + step.passedCount);
    if (step.packet) out.packets.push_back(*step.packet);
  }
  return out;
}

TEST(StatusParser, SeparatesPacketsFromOrdinaryBytes) {
  auto type0 = Packet(1, 2, 3, 4, 5, 0);
  std::vector<uint8_t> stream = {0x41, 0x42};
  stream.insert(stream.end(), type0.begin(), type0.end());
  stream.push_back(0x43);
  Parsed p = Parse(stream);
  EXPECT_EQ(p.passed, (std::vector<uint8_t>{0x41, 0x42, 0x43}));
  // The A and B before the packet and the C after it all pass; the eight packet bytes do not.
  ASSERT_EQ(p.packets.size(), 1u);
}

TEST(StatusParser, NonPacketsPassThroughWhole) {
  // Wrong check byte, no other 53 inside.
  std::vector<uint8_t> bad = {0x53, 1, 2, 3, 4, 5, 0, 0x77};
  // A wrong check byte makes the parser release all eight held bytes unchanged.
  EXPECT_EQ(Parse(bad).passed, bad);
  // Right check but type 0A.
  auto type10 = Packet(1, 2, 3, 4, 5, 0x0A);
  Parsed p = Parse(type10);
  // A correct check byte is not enough: with type 0x0A the whole candidate is released and no
  // packet is reported.
  EXPECT_EQ(p.passed, type10);
  EXPECT_TRUE(p.packets.empty());
}

TEST(StatusParser, ResynchronisesOnALaterStartByte) {
  auto good = Packet(9, 9, 9, 9, 9, 5);
  std::vector<uint8_t> stream = {0x53, 0x01, 0x02};
  stream.insert(stream.end(), good.begin(), good.end());
  Parsed p = Parse(stream);
  // The first 0x53 begins a candidate that cannot complete. The parser releases 53 01 02, restarts
  // at the next 0x53 and recognises the packet there.
  EXPECT_EQ(p.passed, (std::vector<uint8_t>{0x53, 0x01, 0x02}));
  EXPECT_EQ(p.packets.size(), 1u);
}

TEST(StatusRecord, EachTypeUpdatesItsFields) {
  StatusRecord r;
  auto apply = [&](std::vector<uint8_t> v) {
    rw::StatusPacket p;
    std::copy(v.begin(), v.end(), p.begin());
    // Applies the packet with time 1234, which the type-0 case stores as statusTime.
    return rw::ApplyStatusPacket(r, p, 1234);
  };
  EXPECT_EQ(apply(Packet(0x01, 0x02, 0xCC, 0x04, 0x05, 0)), rw::StatusEvent::Status);
  // Type 0: the third parameter byte is error byte 0, the second is infoStatus, and p4,p5 form
  // protocolVersion 0x0405.
  EXPECT_EQ(r.errorStatus, 0xCCu);
  EXPECT_EQ(r.infoStatus, 0x02u);
  EXPECT_EQ(r.protocolVersion, 0x0405);
  EXPECT_EQ(r.statusTime, 1234u);
  EXPECT_EQ(apply(Packet(0xAA, 0xBB, 0, 0, 0, 6)), rw::StatusEvent::Status);
  // Type 6 fills error bytes 2 and 1 from p1 and p2 and keeps byte 0 (0xCC) from the type-0
  // packet: 0xAA<<16 | 0xBB<<8 | 0xCC.
  EXPECT_EQ(r.errorStatus, 0xAABBCCu);
  EXPECT_EQ(apply(Packet(1, 2, 3, 4, 0, 2)), rw::StatusEvent::Printed);
  // Type 2 reads p1..p4 little-endian (p1 lowest); type 3 below reads them big-endian (p1
  // highest).
  EXPECT_EQ(r.printedCounter, 0x04030201u);
  EXPECT_EQ(apply(Packet(1, 2, 3, 4, 0, 3)), rw::StatusEvent::Received);
  EXPECT_EQ(r.receivedCounter, 0x01020304u);
  EXPECT_EQ(apply(Packet(0x12, 0x34, 7, 8, 9, 1)), rw::StatusEvent::None);
  // Type 1 fires no event: handshakeAnswer is p1<<8|p2, and resolution is ordered p4, p5, p3.
  EXPECT_EQ(r.handshakeAnswer, 0x1234);
  EXPECT_EQ(r.resolution[0], 8);
  EXPECT_EQ(r.resolution[1], 9);
  EXPECT_EQ(r.resolution[2], 7);
  apply(Packet(0xFE, 0x05, 0, 0, 0, 4));
  EXPECT_EQ(r.labelAdjustA, 5);
  // Type 4: p2 gives labelAdjustA = 5, and p1 = 0xFE read as a signed byte gives labelAdjustB =
  // -2.
  EXPECT_EQ(r.labelAdjustB, -2);
}

}  // namespace
