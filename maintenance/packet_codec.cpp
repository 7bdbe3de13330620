/*
 * Writes and reads the 12-byte maintenance packet header; both sides check it by XOR over its
 * first ten bytes.
 */
#include "maintenance/packet_codec.h"

namespace rw {

uint8_t XorBytes(const uint8_t *data, uint32_t length) {
  uint8_t x = 0;
  for (uint32_t i = 0; i < length; ++i) x ^= data[i];
  return x;
}

std::vector<uint8_t> BuildPacket(uint8_t sendhead, uint16_t cmd, uint32_t para, const uint8_t *data, uint32_t length) {
  // Null data sends no bytes; otherwise the length is cut to 16 bits, so 70000 becomes 4464.
  const uint16_t n = data ? static_cast<uint16_t>(length) : 0;
  std::vector<uint8_t> p(kPacketHeaderSize + n);
  p[0] = kPacketStart;
  p[1] = sendhead;
  p[2] = static_cast<uint8_t>(cmd);
  p[3] = static_cast<uint8_t>(cmd >> 8);
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(para >> (8 * i));
  p[8] = static_cast<uint8_t>(n);
  p[9] = static_cast<uint8_t>(n >> 8);
  p[10] = XorBytes(p.data(), 10);
  p[11] = XorBytes(data, n);
  for (uint16_t i = 0; i < n; ++i) p[kPacketHeaderSize + i] = data[i];
  return p;
}

std::optional<PacketHeader> ParsePacketHeader(const uint8_t *h) {
  // Only the header check is verified here; the data check byte is just returned for the caller to
  // compare.
  if (h == nullptr || h[0] != kPacketStart || XorBytes(h, 10) != h[10]) return std::nullopt;
  PacketHeader r;
  r.sendhead = h[1];
  r.cmd = static_cast<uint16_t>(h[2] | h[3] << 8);
  r.para = uint32_t{h[4]} | uint32_t{h[5]} << 8 | uint32_t{h[6]} << 16 | uint32_t{h[7]} << 24;
  r.dataLength = static_cast<uint16_t>(h[8] | h[9] << 8);
  r.dataCheck = h[11];
  return r;
}

}  // namespace rw
