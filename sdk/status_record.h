// The handle's side of status packets: finding them in the received byte
// stream, and the status record they update.
#pragma once

#include <cstdint>
#include <optional>

#include "codec/status_codec.h"

namespace rw {

struct StatusRecord {
  uint16_t handshakeExpected = 0;
  uint16_t handshakeAnswer = 0;
  uint8_t resolution[3] = {0, 0, 0};
  uint64_t resolutionTime = 0;
  uint64_t errorStatus = 0;
  uint64_t infoStatus = 0;
  uint16_t protocolVersion = 0;
  uint64_t statusTime = 0;  // calendar time, for callers
  // When the last status word came, on the monotonic clock: the link's
  // liveness is judged on it, so setting the calendar cannot end a link.
  uint64_t statusSeenMonoMs = 0;
  int8_t labelAdjustA = 0, labelAdjustB = 0;
  uint64_t adjustmentTime = 0;
  uint32_t receivedCounter = 0;
  uint64_t receivedTime = 0;
  uint32_t printedCounter = 0;
  uint64_t printedTime = 0;
};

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

}  // namespace rw
