/*
 * Builds a maintenance packet and reads a header back; XorBytes supplies both check bytes, the XOR
 * of header bytes 0 to 9 and the XOR of the data.
 */
#include "codec/packet_codec.h"

#include "base/byte_order.h"

namespace rw {

uint8_t XorBytes(const uint8_t *data, uint32_t length) {
  uint8_t x = 0;
  for (uint32_t i = 0; i < length; ++i) x ^= data[i];
  return x;
}

std::vector<uint8_t> BuildPacket(uint8_t sendhead, uint16_t cmd, uint32_t para, const uint8_t *data, uint32_t length) {
  // A null data pointer gives no data, whatever `length` says.
  const uint16_t n = data ? static_cast<uint16_t>(length) : 0;
  std::vector<uint8_t> p(kPacketHeaderSize + n);
  p[0] = kPacketStart;
  p[1] = sendhead;
  PutLe16(&p[2], cmd);
  PutLe32(&p[4], para);
  PutLe16(&p[8], n);
  p[10] = XorBytes(p.data(), 10);
  p[11] = XorBytes(data, n);
  for (uint16_t i = 0; i < n; ++i) p[kPacketHeaderSize + i] = data[i];
  return p;
}

std::optional<PacketHeader> ParsePacketHeader(const uint8_t *h) {
  // Only the header check is verified here; the data check byte is returned for the caller to
  // compare.
  if (h == nullptr || h[0] != kPacketStart || XorBytes(h, 10) != h[10]) return std::nullopt;
  PacketHeader r;
  r.sendhead = h[1];
  r.cmd = Le16(h + 2);
  r.para = Le32(h + 4);
  r.dataLength = Le16(h + 8);
  r.dataCheck = h[11];
  return r;
}

}  // namespace rw
