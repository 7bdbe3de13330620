/*
 * Pads a copy of the input with the fill byte up to whole blocks: 100 bytes in 64-byte blocks
 * become 128. Null data, no bytes or block size 0 give an empty result.
 */
#include "port/filter.h"

#include <cstring>

namespace rw {

std::vector<uint8_t> VqFilter_ByteAlignment::Filter(const uint8_t *data, size_t length) {
  if (data == nullptr || length == 0 || blockSize_ == 0) return {};
  size_t blocks = (length + blockSize_ - 1) / blockSize_;
  std::vector<uint8_t> out(blocks * blockSize_, fill_);
  std::memcpy(out.data(), data, length);
  return out;
}

}  // namespace rw
