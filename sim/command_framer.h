// Follows the print stream command by command, the way the printer's
// command reader does, so that the transport knows which bytes begin a
// command and which belong to one (arguments, raster rows, symbol data).
// Where a command ends comes from the command table, the same one the print
// engine reads; the framer only never holds more than a header.
//
// A maintenance packet or a real-time command can only begin where a
// command may begin: a 03 or a DLE inside a raster row is picture data.
// Without this, every image whose rows happen to hold a byte pattern that
// passes the packet header check lost bytes to the packet filter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "sim/grammar/command_table.h"

namespace rwsim {

class CommandFramer {
 public:
  // Sees every byte once its place is known: at a command start or inside
  // a command. A header is seen once it is decided, so bytes that turned
  // out not to belong to it are seen again at their new place.
  using Visit = std::function<void(uint8_t byte, bool atCommandStart)>;

  // `watched`: the bytes the caller wants to look at where they begin a
  // command (the transport: the packet start 03, DLE and US).
  explicit CommandFramer(std::initializer_list<uint8_t> watched = {0x03, 0x10, 0x1F});

  // Passes over print bytes; stops in front of a watched byte that begins
  // a command, and in front of every byte of a header that begins with a
  // watched byte or may be read again (a packet header), which the caller
  // takes through Take. Returns the bytes passed over.
  size_t PassOver(const uint8_t *data, size_t n);
  // Takes bytes known to be print data.
  void Take(const uint8_t *data, size_t n, const Visit &visit = {});
  // The stream paused: a packet header still undecided was print data
  // after all, as the packet filter decides.
  void Pause(const Visit &visit = {});
  // Whether `byte`, taken next, would be read where a command begins.
  bool StartsCommand(uint8_t byte) const;
  // The printer dropped its buffer: the next byte begins a command.
  void Reset();
  bool AtCommandStart() const { return state_ == State::kStart; }

 private:
  enum class State : uint8_t { kStart, kHeader, kPayload, kText, kRecordHeader };
  size_t Step(const uint8_t *data, size_t n, bool stopAtWatched, const Visit &visit);
  void HeaderByte(const uint8_t *data, size_t *i, const Visit &visit);
  // Ends the pending header after its first `length` bytes; the rest is
  // read again.
  void Unknown(size_t length, const Visit &visit);
  void Begin(const CommandShape &shape);
  void EndPart();
  void Show(const uint8_t *data, size_t n, bool atStart, const Visit &visit) const;

  std::array<bool, 256> watched_{};
  State state_ = State::kStart;
  bool lastAtStart_ = true;  // the last byte taken began a command
  uint8_t head_[kLongestHeader + 1] = {};
  size_t headLength_ = 0;
  const CommandShape *shape_ = nullptr;
  uint64_t left_ = 0;        // payload bytes still to come
  size_t textLength_ = 0;    // bytes of a zero-terminated argument so far
  size_t recordsLeft_ = 0;   // records still to come
  uint8_t record_[8] = {};
  size_t recordLength_ = 0;
  uint64_t commandLength_ = 0;  // bytes of the command up to its current record
};

}  // namespace rwsim
