// Status packets that printers push (8 bytes: 53, P1..P5, type, check) and
// the status push handshake's challenge and answer. Pure byte-format code:
// the library and the virtual printer both build on it, so the two sides
// can never disagree.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace rw {

using StatusPacket = std::array<uint8_t, 8>;
constexpr uint8_t kStatusPacketStart = 0x53;
constexpr uint8_t kStatusPacketMaxType = 9;

// A packet of `type` carrying P1..P5, with its check byte.
StatusPacket MakeStatusPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5);

// The handshake answer the printer must report (type 1, P1 P2) for the
// challenge bytes r1 r2 r3 r4 of a status push enable command.
uint16_t HandshakeAnswer(uint8_t r1, uint8_t r2, uint8_t r3, uint8_t r4);

// Status push enable command: 1F 28 63 0A 00 1B 40 r1 r2 k 00 r3 r4 1B 40,
// k naming the transport (0 Bluetooth and others, 1 USB, 2 TCP, 3 serial).
using StatusPushEnableCommand = std::array<uint8_t, 15>;
StatusPushEnableCommand MakeStatusPushEnable(uint8_t r1, uint8_t r2, uint8_t k, uint8_t r3, uint8_t r4);

struct StatusPushChallenge {
  uint8_t r1, r2, k, r3, r4;
};
// Reads the challenge back from the 10 parameter bytes after "1F 28 63 0A 00";
// nothing when they do not have the enable command's shape.
std::optional<StatusPushChallenge> ParseStatusPushEnable(const uint8_t *params, int length);

}  // namespace rw
