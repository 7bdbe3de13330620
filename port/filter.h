// Write filters turn a caller's buffer into the bytes a device needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rw {

class VqFilter {
 public:
  virtual ~VqFilter() = default;
  // Returns the filtered copy; an empty result means "write nothing".
  virtual std::vector<uint8_t> Filter(const uint8_t *data, size_t length) = 0;
};

// Pads every write to a whole number of blocks with a fill byte (USB
// printers that take only full 64-byte packets).
class VqFilter_ByteAlignment : public VqFilter {
 public:
  VqFilter_ByteAlignment(uint32_t blockSize = 1, uint8_t fill = 0) : blockSize_(blockSize), fill_(fill) {}
  void SetBlockSize(uint32_t size) { blockSize_ = size; }
  void SetFillByte(uint8_t fill) { fill_ = fill; }
  uint32_t BlockSize() const { return blockSize_; }
  std::vector<uint8_t> Filter(const uint8_t *data, size_t length) override;

 private:
  uint32_t blockSize_;
  uint8_t fill_;
};

}  // namespace rw
