/*
 * Splits the received byte stream into status packets and pass-through bytes, one byte per Feed
 * call with at most eight held back, and applies each packet to the status record. The returned
 * event is what the caller fires once its lock is released.
 */
#include "sdk/status_record.h"

#include "base/byte_order.h"

namespace rw {

StatusPacketParser::Step StatusPacketParser::Feed(uint8_t byte) {
  Step step;
  if (count_ == 0) {
    if (byte == kStatusPacketStart) {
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
  // A zero XOR over all eight bytes and a type no greater than kStatusPacketMaxType make a packet;
  // anything else is retried from the next start byte.
  if (x == 0 && window_[6] <= kStatusPacketMaxType) {
    StatusPacket p;
    for (int i = 0; i < 8; ++i) p[i] = window_[i];
    step.packet = p;
    count_ = 0;
    return step;
  }
  // Not a packet: hand on the bytes before the next 53 and keep the rest.
  int next = 1;
  while (next < 8 && window_[next] != kStatusPacketStart) ++next;
  for (int i = 0; i < next; ++i) step.passed[step.passedCount++] = window_[i];
  // Bytes from the next start byte on stay buffered, so a packet that began inside a rejected
  // window is still found. With no later start byte, all eight pass and count_ returns to 0.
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
      r.errorStatus = (r.errorStatus & ~uint64_t{0xFFFF00}) | uint64_t{P1} << 16 | uint64_t{P2} << 8;
      r.statusTime = now;
      return StatusEvent::Status;
    default:
      return StatusEvent::None;
  }
}

}  // namespace rw
