/*
 * Feed works one byte at a time in three states: idle, collecting a header that began with
 * kPacketStart, or collecting dataLength data bytes after a parsed header. Release hands a
 * half-collected header back as print data.
 */
#include "sim/packet_filter.h"

namespace rwsim {

void PacketFilter::Feed(uint8_t byte, std::vector<uint8_t> &print, const OnPacket &onPacket) {
  if (inData_) {
    data_.push_back(byte);
    if (data_.size() < parsed_.dataLength) return;
    // On a failed XOR check the packet is dropped without notice; either way the filter goes back
    // to idle.
    if (rw::XorBytes(data_.data(), static_cast<uint32_t>(data_.size())) == parsed_.dataCheck && onPacket)
      onPacket(parsed_, data_);
    inData_ = false;
    headerLength_ = 0;
    data_.clear();
    return;
  }
  if (headerLength_ == 0) {
    if (byte == rw::kPacketStart)
      header_[headerLength_++] = byte;
    else
      print.push_back(byte);
    return;
  }
  header_[headerLength_++] = byte;
  if (headerLength_ < rw::kPacketHeaderSize) return;
  if (auto h = rw::ParsePacketHeader(header_)) {
    parsed_ = *h;
    // A packet with no data goes out at once, with data_ empty.
    if (parsed_.dataLength == 0) {
      headerLength_ = 0;
      if (onPacket) onPacket(parsed_, data_);
    } else {
      inData_ = true;
      data_.reserve(parsed_.dataLength);
    }
    return;
  }
  // Not a header: its first byte is print data, the rest is looked at again
  // (another 03 among them may start the real header).
  uint8_t rest[rw::kPacketHeaderSize - 1];
  // Copied out first because the recursive Feed calls overwrite header_.
  for (int i = 1; i < rw::kPacketHeaderSize; ++i) rest[i - 1] = header_[i];
  headerLength_ = 0;
  print.push_back(header_[0]);
  for (uint8_t b : rest) Feed(b, print, onPacket);
}

void PacketFilter::Release(std::vector<uint8_t> &print) {
  if (!Holding()) return;
  // Acts only while a header is pending; bytes of a packet's data are never released.
  print.insert(print.end(), header_, header_ + headerLength_);
  headerLength_ = 0;
}

}  // namespace rwsim
