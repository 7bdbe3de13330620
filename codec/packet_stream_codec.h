// Turns a byte stream into maintenance packets, one byte at a time. Used by
// the library on every handle's receive path and by the virtual printer for
// the requests it serves, so both resynchronise exactly alike.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/packet_codec.h"

namespace rw {

struct StreamPacket {
  uint8_t sendhead = 0;
  uint16_t cmd = 0;
  uint32_t para = 0;
  const uint8_t *data = nullptr;  // valid until the next Feed
  uint16_t length = 0;
};

class PacketReceiver {
 public:
  static constexpr uint32_t kDataCapacity = 65536;

  PacketReceiver();

  // Datagram transports carry their own checksum; for them the receiver may
  // trust headers and data without the XOR checks.
  void SetChecks(bool header, bool data) {
    checkHeader_ = header;
    checkData_ = data;
  }
  bool ChecksHeader() const { return checkHeader_; }
  bool ChecksData() const { return checkData_; }

  // True when `b` completed a packet, which Packet() then describes.
  bool Feed(uint8_t b);
  const StreamPacket &Packet() const { return packet_; }
  // No packet has started: the next byte is only taken if it is 03.
  bool Idle() const { return headerCount_ == 0; }

 private:
  bool HeaderComplete();
  void Resynchronise();
  bool Complete();

  uint8_t header_[kPacketHeaderSize] = {};
  int headerCount_ = 0;
  // Allocated once, so receiving never allocates.
  std::unique_ptr<uint8_t[]> data_;
  uint32_t dataCount_ = 0;
  uint16_t dataLength_ = 0;
  bool checkHeader_ = true, checkData_ = true;
  StreamPacket packet_;
};

}  // namespace rw
