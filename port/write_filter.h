// Write filters: a port with a filter sends the filter's copy of every
// write in place of the caller's bytes. USB printers take their data in
// whole 64-byte packets, so their handles pad each write with zeros.
#pragma once

#include <cstdint>
#include <vector>

namespace rw {

class VqFilter {
 public:
  virtual ~VqFilter() = default;
  // The bytes to send for `data`; empty sends nothing.
  virtual std::vector<uint8_t> Filter(const uint8_t *data, int length) const = 0;
};

// Pads every write with `fill` up to a whole number of blocks.
class VqFilter_ByteAlignment : public VqFilter {
 public:
  VqFilter_ByteAlignment(uint32_t blockSize, uint8_t fill) : blockSize_(blockSize), fill_(fill) {}
  // Empty for no data or a block size of 0, and for a padded length that
  // would not fit a write's count.
  std::vector<uint8_t> Filter(const uint8_t *data, int length) const override;

 private:
  uint32_t blockSize_;
  uint8_t fill_;
};

}  // namespace rw
