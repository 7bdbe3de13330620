#include "codec/status_codec.h"

#include "base/byte_order.h"

namespace rw {

StatusPacket MakeStatusPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) {
  StatusPacket p{kStatusPacketStart, p1, p2, p3, p4, p5, type, 0};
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
  return static_cast<uint16_t>(v ^ (v >> 16));
}

StatusPushEnableCommand MakeStatusPushEnable(uint8_t r1, uint8_t r2, uint8_t k, uint8_t r3, uint8_t r4) {
  return {0x1F, 0x28, 0x63, 0x0A, 0x00, 0x1B, 0x40, r1, r2, k, 0x00, r3, r4, 0x1B, 0x40};
}

std::optional<StatusPushChallenge> ParseStatusPushEnable(const uint8_t *params, int length) {
  if (params == nullptr || length != 10) return std::nullopt;
  if (params[0] != 0x1B || params[1] != 0x40 || params[5] != 0x00 || params[8] != 0x1B || params[9] != 0x40)
    return std::nullopt;
  return StatusPushChallenge{params[2], params[3], params[4], params[6], params[7]};
}

}  // namespace rw
