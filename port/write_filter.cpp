/*
 * Pads each write to whole blocks by copying the caller's bytes into a buffer of the rounded-up
 * length, prefilled with the fill byte.
 */
#include "port/write_filter.h"

#include <algorithm>
#include <climits>

namespace rw {

std::vector<uint8_t> VqFilter_ByteAlignment::Filter(const uint8_t *data, int length) const {
  if (data == nullptr || length <= 0 || blockSize_ == 0) return {};
  // Rounds up. For example, 100 bytes in 64-byte blocks give 2 blocks, so 128 bytes, and the last
  // 28 are fill.
  const uint64_t blocks = (static_cast<uint64_t>(length) + blockSize_ - 1) / blockSize_;
  const uint64_t padded = blocks * blockSize_;
  if (padded > static_cast<uint64_t>(INT_MAX)) return {};
  std::vector<uint8_t> copy(static_cast<size_t>(padded), fill_);
  std::copy(data, data + length, copy.begin());
  return copy;
}

}  // namespace rw
