// Maintenance packets: a 12-byte header (03, head byte, cmd, para, data
// length, header check, data check; little-endian) and the data. Pure
// byte-format code shared by the library and the virtual printer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rw {

constexpr uint8_t kPacketStart = 0x03;
constexpr int kPacketHeaderSize = 12;
constexpr uint16_t kCmdCommunicationTest = 0x0020;

struct PacketHeader {
  uint8_t sendhead = 0;
  uint16_t cmd = 0;
  uint32_t para = 0;
  uint16_t dataLength = 0;
  uint8_t dataCheck = 0;
};

// The whole packet. Only the low 16 bits of `length` fit the length field,
// so only that many data bytes are taken.
std::vector<uint8_t> BuildPacket(uint8_t sendhead, uint16_t cmd, uint32_t para, const uint8_t *data, uint32_t length);

// The header fields when `header` (12 bytes) starts with 03 and its check
// byte holds; nothing otherwise.
std::optional<PacketHeader> ParsePacketHeader(const uint8_t *header);

uint8_t XorBytes(const uint8_t *data, uint32_t length);

}  // namespace rw
