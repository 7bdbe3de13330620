// Callers size a buffer and then fill it: a QR code's width, then its
// pixels; a barcode's width, then its pixels; the length of JBIG data, then
// its bytes. Each pair would do the same encoding twice. A LastResult kept
// per thread remembers the last encoding with a copy of every argument it
// came from, so that the second call of a pair finds it and any other call
// encodes afresh. A copy, not a pointer: callers reuse their buffers, and a
// changed byte must give a new result.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rw {

template <class Value>
class LastResult {
 public:
  // The value kept for exactly these arguments: the numbers, and the bytes
  // compared one by one.
  const Value *Find(std::span<const int> numbers, std::span<const uint8_t> bytes) const {
    if (!value_ || !std::ranges::equal(numbers, numbers_) || !std::ranges::equal(bytes, bytes_)) return nullptr;
    return &*value_;
  }

  // Keeps `value` for these arguments in place of what was kept.
  const Value &Keep(std::span<const int> numbers, std::span<const uint8_t> bytes, Value value) {
    value_.reset();  // nothing stale is found should a copy below fail
    numbers_.assign(numbers.begin(), numbers.end());
    bytes_.assign(bytes.begin(), bytes.end());
    value_ = std::move(value);
    return *value_;
  }

  // Drops the value and gives back the memory of the copied arguments.
  void Forget() {
    value_.reset();
    numbers_ = {};
    bytes_ = {};
  }

 private:
  std::vector<int> numbers_;
  std::vector<uint8_t> bytes_;
  std::optional<Value> value_;
};

}  // namespace rw
