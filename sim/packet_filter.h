// Separates maintenance packets from print data in one byte stream: a
// 03 that starts a header whose check holds begins a packet, everything
// else is print data. Bytes of a possible header wait until it is decided.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "codec/packet_codec.h"

namespace rwsim {

class PacketFilter {
 public:
  using OnPacket = std::function<void(const rw::PacketHeader &, const std::vector<uint8_t> &data)>;

  // Print bytes are appended to `print`; whole packets with a good data
  // check go to `onPacket`.
  void Feed(uint8_t byte, std::vector<uint8_t> &print, const OnPacket &onPacket);
  // Hands on bytes held for an undecided header: the stream paused, so they
  // were print data after all.
  void Release(std::vector<uint8_t> &print);
  bool Holding() const { return headerLength_ > 0 && !inData_; }
  // Outside a packet only 03 can start one.
  bool Idle() const { return headerLength_ == 0 && !inData_; }

 private:
  uint8_t header_[rw::kPacketHeaderSize] = {};
  int headerLength_ = 0;
  bool inData_ = false;
  rw::PacketHeader parsed_{};
  std::vector<uint8_t> data_;
};

}  // namespace rwsim
