// Status packets that printers push (8 bytes: 53, P1..P5, type, check), the
// status record they update, and the status push handshake's challenge and
// answer. Pure byte-format code: the library and the virtual printer both
// build on it, so the two sides can never disagree.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace rw {

struct StatusRecord {
  uint16_t handshakeExpected = 0;
  uint16_t handshakeAnswer = 0;
  uint8_t resolution[3] = {0, 0, 0};
  uint64_t resolutionTime = 0;
  uint64_t errorStatus = 0;
  uint64_t infoStatus = 0;
  uint16_t protocolVersion = 0;
  uint64_t statusTime = 0;
  int8_t labelAdjustA = 0, labelAdjustB = 0;
  uint64_t adjustmentTime = 0;
  uint32_t receivedCounter = 0;
  uint64_t receivedTime = 0;
  uint32_t printedCounter = 0;
  uint64_t printedTime = 0;
};

using StatusPacket = std::array<uint8_t, 8>;

// Splits a byte stream into status packets and everything else, one byte
// at a time, with no allocation.
class StatusPacketParser {
 public:
  struct Step {
    uint8_t passed[8];   // bytes that are not part of a status packet
    int passedCount = 0;
    std::optional<StatusPacket> packet;
  };
  Step Feed(uint8_t byte);

 private:
  uint8_t window_[8] = {};
  int count_ = 0;
};

// What one packet changed, so the caller can fire the matching event after
// the status lock is released.
enum class StatusEvent { None, Status, Printed, Received };
StatusEvent ApplyStatusPacket(StatusRecord &record, const StatusPacket &packet, uint64_t nowMs);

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
