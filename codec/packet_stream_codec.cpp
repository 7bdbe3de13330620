#include "codec/packet_stream_codec.h"

#include <cstring>

#include "base/byte_order.h"

namespace rw {

PacketReceiver::PacketReceiver() : data_(std::make_unique<uint8_t[]>(kDataCapacity)) {}

bool PacketReceiver::Feed(uint8_t b) {
  if (headerCount_ == 0) {
    if (b != kPacketStart) return false;
    header_[0] = b;
    headerCount_ = 1;
    return false;
  }
  if (headerCount_ < kPacketHeaderSize) {
    header_[headerCount_++] = b;
    return headerCount_ == kPacketHeaderSize && HeaderComplete();
  }
  data_[dataCount_++] = b;
  if (dataCount_ < dataLength_) return false;
  if (!checkData_ || XorBytes(data_.get(), dataLength_) == header_[11]) return Complete();
  headerCount_ = 0;
  dataCount_ = 0;
  return false;
}

bool PacketReceiver::HeaderComplete() {
  dataCount_ = 0;
  if (checkHeader_ && XorBytes(header_, 10) != header_[10]) {
    Resynchronise();
    return false;
  }
  dataLength_ = Le16(header_ + 8);
  return dataLength_ == 0 ? Complete() : false;
}

// A 03 inside a rejected header may be the real start of a packet whose
// first bytes were lost: reception continues from there. At position 1 all
// eleven remaining bytes are already present, so that start is only taken
// when they form a header whose check holds.
void PacketReceiver::Resynchronise() {
  for (int i = 1; i < kPacketHeaderSize; ++i) {
    if (header_[i] != kPacketStart) continue;
    if (i == 1 && XorBytes(header_ + 1, 11) != 0) continue;
    std::memmove(header_, header_ + i, static_cast<size_t>(kPacketHeaderSize - i));
    headerCount_ = kPacketHeaderSize - i;
    return;
  }
  headerCount_ = 0;
}

bool PacketReceiver::Complete() {
  packet_.sendhead = header_[1];
  packet_.cmd = Le16(header_ + 2);
  packet_.para = Le32(header_ + 4);
  packet_.data = data_.get();
  packet_.length = dataLength_;
  headerCount_ = 0;
  dataCount_ = 0;
  return true;
}

}  // namespace rw
