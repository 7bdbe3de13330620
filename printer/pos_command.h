// The frame every receipt and label command shares: pin the handle, write
// the whole command once through its port, unpin. Fixed commands are
// std::array literals at their call sites so that each reads like the byte
// table it comes from; variable ones are built in a CommandBytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "printer/argument_reasons.h"
#include "printer/printer_state.h"
#include "sdk/call_frame.h"

namespace rw {

// Numeric arguments are never range-checked: a byte field carries the low
// 8 bits of the caller's int, a 16-bit field the low 16 bits.
constexpr uint8_t Low8(int v) { return static_cast<uint8_t>(static_cast<unsigned>(v) & 0xFFu); }
constexpr uint8_t High8(int v) { return static_cast<uint8_t>((static_cast<unsigned>(v) >> 8) & 0xFFu); }

// Coordinate sums wrap like the 16-bit fields they land in, never overflow.
constexpr int WrapAdd(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

// 1 when every byte reached the port, else 0 (also for a bad handle).
inline int SendCommand(void *token, std::span<const uint8_t> bytes) {
  return WithHandle(token, 0, [&](Handle &h) { return WriteCommand(h, bytes) ? 1 : 0; });
}

// As SendCommand, and records the sent values in the layout state, but
// only once the printer has been handed the whole command: the record must
// never claim a setting the printer did not get.
inline int SendCommandAndRecord(void *token, std::span<const uint8_t> bytes,
                                std::initializer_list<std::pair<LayoutField, int32_t>> record) {
  return WithHandle(token, 0, [&](Handle &h) {
    if (!WriteCommand(h, bytes)) return 0;
    TextLayoutState &layout = PrinterOf(h).layout;
    for (const auto &[field, value] : record) layout.Set(field, value);
    return 1;
  });
}

// A variable-length command assembled in one buffer of its exact size, so
// that it goes out in one write and cannot interleave with another caller's.
class CommandBytes {
 public:
  explicit CommandBytes(size_t exactSize) { bytes_.reserve(exactSize); }

  CommandBytes &Put(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  CommandBytes &Byte(int v) {
    bytes_.push_back(Low8(v));
    return *this;
  }
  CommandBytes &U16LE(int v) { return Put({Low8(v), High8(v)}); }
  CommandBytes &U16BE(int v) { return Put({High8(v), Low8(v)}); }
  CommandBytes &U32LE(uint32_t v) {
    uint8_t le[4];
    PutLe32(le, v);
    return Put({le[0], le[1], le[2], le[3]});
  }
  CommandBytes &Data(const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
    if (size > 0) bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }

  size_t Size() const { return bytes_.size(); }
  std::span<const uint8_t> View() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The write length is an int; anything longer cannot be sent as one command.
constexpr size_t kMaxCommandLength = 0x7FFFFFFF;

// A command of `overhead` bytes around `length` bytes of data, which
// build(cmd) assembles in one buffer of its exact size: 0 when it is too
// long to go out in one write.
template <class Build>
int SendSizedCommand(void *token, size_t overhead, size_t length, Build &&build) {
  if (length > kMaxCommandLength - overhead) return CommandTooLong("the data", length, kMaxCommandLength - overhead);
  CommandBytes cmd(overhead + length);
  build(cmd);
  return SendCommand(token, cmd.View());
}

}  // namespace rw
