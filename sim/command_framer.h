// Follows the print stream command by command, the way the printer's
// command reader does, so that the transport knows which bytes begin a
// command and which belong to one (arguments, raster rows, symbol data).
//
// A maintenance packet or a real-time command can only begin where a
// command may begin: a 03 or a DLE inside a raster row is picture data.
// Without this, every image whose rows happen to hold a byte pattern that
// passes the packet header check lost bytes to the packet filter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rwsim {

class CommandFramer {
 public:
  // Passes over print bytes; stops in front of a byte that begins a command
  // and may begin a maintenance packet or a real-time command (03, DLE, US),
  // which the caller shows to the packet filter and the real-time scanner
  // first and hands back through Take() once it turned out print data.
  // Returns the bytes passed over.
  size_t PassOver(const uint8_t *data, size_t n);
  // Takes bytes known to be print data.
  void Take(const uint8_t *data, size_t n);
  // The printer dropped its buffer: the next byte begins a command.
  void Reset();
  bool AtCommandStart() const { return state_ == State::kStart; }

 private:
  enum class State : uint8_t { kStart, kHeader, kPayload, kText, kSegmentHeader };
  size_t Step(const uint8_t *data, size_t n, bool stopAtWatched);
  void HeaderByte(uint8_t byte);
  void Frame(uint64_t payload, bool text);

  State state_ = State::kStart;
  uint8_t head_[16] = {};
  size_t headLength_ = 0;
  uint64_t left_ = 0;       // payload bytes still to come
  size_t textLength_ = 0;   // bytes of a zero-terminated argument so far
  int segmentsLeft_ = 0;    // codes still to come in a double QR command
};

}  // namespace rwsim
