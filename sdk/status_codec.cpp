/*
 * Encodes and decodes the printer's 8-byte status packets and the status push handshake. Feed
 * splits incoming bytes into packets and pass-through bytes. ApplyStatusPacket folds a packet into
 * the status record and returns the event it calls for. MakeStatusPacket builds packets whose
 * check byte Feed accepts, and the enable command's maker and parser share one challenge layout.
 */
#include "sdk/status_codec.h"

#include "base/byte_order.h"

namespace rw {

namespace {
constexpr uint8_t kStart = 0x53;
// Types 0 to 9 pass the parser, but ApplyStatusPacket changes the record only for types 0, 1, 2,
// 3, 4 and 6.
constexpr uint8_t kMaxType = 9;
}  // namespace

StatusPacketParser::Step StatusPacketParser::Feed(uint8_t byte) {
  Step step;
  if (count_ == 0) {
    if (byte == kStart) {
      window_[count_++] = byte;
    } else {
      step.passed[step.passedCount++] = byte;
    }
    return step;
  }
  window_[count_++] = byte;
  if (count_ < 8) return step;

  uint8_t x = 0;
  for (uint8_t b : window_) x ^= b;
  // The XOR over all eight bytes is zero exactly when the last byte equals the XOR of the first
  // seven, which is how MakeStatusPacket fills it.
  if (x == 0 && window_[6] <= kMaxType) {
    StatusPacket p;
    for (int i = 0; i < 8; ++i) p[i] = window_[i];
    step.packet = p;
    count_ = 0;
    return step;
  }
  // Not a packet: hand on the bytes before the next 53 and keep the rest.
  int next = 1;
  while (next < 8 && window_[next] != kStart) ++next;
  // Example: a window of 53 A B 53 C D E F that fails the check gives next 3, passes on 53 A B and
  // keeps 53 C D E F with count_ 5, so three more bytes complete a new candidate.
  for (int i = 0; i < next; ++i) step.passed[step.passedCount++] = window_[i];
  count_ = 8 - next;
  for (int i = 0; i < count_; ++i) window_[i] = window_[next + i];
  return step;
}

StatusEvent ApplyStatusPacket(StatusRecord &r, const StatusPacket &p, uint64_t now) {
  const uint8_t P1 = p[1], P2 = p[2], P3 = p[3], P4 = p[4], P5 = p[5];
  switch (p[6]) {
    case 0:
      r.errorStatus = (r.errorStatus & ~uint64_t{0xFF}) | P3;
      r.infoStatus = (r.infoStatus & ~uint64_t{0xFF}) | P2;
      r.protocolVersion = Be16(&p[4]);
      r.statusTime = now;
      return StatusEvent::Status;
    case 1:
      r.handshakeAnswer = Be16(&p[1]);
      r.resolution[0] = P4;
      r.resolution[1] = P5;
      r.resolution[2] = P3;
      r.resolutionTime = now;
      return StatusEvent::None;
    case 2:
      r.printedCounter = Le32(&p[1]);
      r.printedTime = now;
      return StatusEvent::Printed;
    case 3:
      r.receivedCounter = Be32(&p[1]);
      r.receivedTime = now;
      return StatusEvent::Received;
    case 4:
      r.labelAdjustA = static_cast<int8_t>(P2);
      r.labelAdjustB = static_cast<int8_t>(P1);
      r.adjustmentTime = now;
      return StatusEvent::None;
    case 6:
      // Type 6 replaces bits 8 to 23 and keeps the low byte that type 0 sets; P1 12h and P2 34h
      // put 123400h in those bits.
      r.errorStatus = (r.errorStatus & ~uint64_t{0xFFFF00}) | uint64_t{P1} << 16 | uint64_t{P2} << 8;
      r.statusTime = now;
      return StatusEvent::Status;
    default:
      return StatusEvent::None;
  }
}

StatusPacket MakeStatusPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) {
  StatusPacket p{kStart, p1, p2, p3, p4, p5, type, 0};
  uint8_t x = 0;
  for (int i = 0; i < 7; ++i) x ^= p[i];
  p[7] = x;
  return p;
}

// Both challenge halves are mixed through a multiply-xorshift so that every
// bit of the answer depends on all 32 challenge bits: a peer that merely
// echoes or sums the challenge never passes.
uint16_t HandshakeAnswer(uint8_t r1, uint8_t r2, uint8_t r3, uint8_t r4) {
  const uint8_t challenge[4] = {r1, r2, r3, r4};
  uint32_t v = Be32(challenge);
  v ^= 0x52574953u;  // "RWIS"
  v *= 0x9E3779B1u;
  v ^= v >> 15;
  v *= 0x85EBCA77u;
  v ^= v >> 13;
  // Folds the 32-bit mix to 16 bits by XORing its two halves.
  return static_cast<uint16_t>(v ^ (v >> 16));
}

StatusPushEnableCommand MakeStatusPushEnable(uint8_t r1, uint8_t r2, uint8_t k, uint8_t r3, uint8_t r4) {
  return {0x1F, 0x28, 0x63, 0x0A, 0x00, 0x1B, 0x40, r1, r2, k, 0x00, r3, r4, 0x1B, 0x40};
}

std::optional<StatusPushChallenge> ParseStatusPushEnable(const uint8_t *params, int length) {
  if (params == nullptr || length != 10) return std::nullopt;
  if (params[0] != 0x1B || params[1] != 0x40 || params[5] != 0x00 || params[8] != 0x1B || params[9] != 0x40)
    return std::nullopt;
  // The parameters 1B 40 r1 r2 k 00 r3 r4 1B 40 are read back from indices 2, 3, 4, 6 and 7, the
  // inverse of MakeStatusPushEnable's last ten bytes.
  return StatusPushChallenge{params[2], params[3], params[4], params[6], params[7]};
}

}  // namespace rw
