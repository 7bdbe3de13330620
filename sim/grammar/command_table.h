// The printer's command language as one table: for every command its
// introducer and selector bytes, the length of its header and how the bytes
// after the header are counted. The transport's command framer (which must
// find where a command ends without holding it) and the print engine's
// interpreter (which executes whole commands) read the stream through this
// table alone, so they cannot disagree on where a command ends; a byte that
// one of them takes for an argument is never a command to the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rwsim {

// Largest command the printer takes in (an uncompressed raster block, a
// label image, a page graphic). A longer declaration is refused: only its
// header is taken, and what follows is read as commands again.
inline constexpr size_t kMaxCommandBytes = 4u << 20;
// Longest zero-terminated argument (label text, barcode and QR data).
inline constexpr size_t kMaxInlineText = 8192;
// Longest header in the table (the label JBIG image).
inline constexpr size_t kLongestHeader = 15;

// The bytes that begin a command: the maintenance packet's start byte 03,
// DLE, DC2, SUB (label language), ESC, FS, GS and US.
constexpr bool BeginsCommand(uint8_t b) {
  return b == 0x03 || b == 0x10 || b == 0x12 || b == 0x1A || b == 0x1B || b == 0x1C || b == 0x1D || b == 0x1F;
}

struct ByteRange {
  uint8_t lo = 0, hi = 0xFF;
  constexpr bool Holds(uint8_t b) const { return b >= lo && b <= hi; }
};

// The bytes that select a command: the introducer, then up to three
// selector bytes (each a range).
struct Pattern {
  std::array<ByteRange, 4> bytes{};
  uint8_t length = 0;
};

// What follows the header.
enum class Body : uint8_t {
  kNone,
  kPayload,  // a number of bytes the header declares
  kText,     // bytes up to a 00, at most a limit
  kRecords,  // a number of records, each a header of its own and the bytes it declares
};

struct CommandShape {
  const char *name;
  Pattern pattern;
  uint8_t header;  // bytes of the header, the pattern included
  Body body = Body::kNone;
  uint64_t (*payload)(const uint8_t *header) = nullptr;
  size_t textLimit = 0;
  // Text: what is wrong when no 00 came within the limit (the command then
  // ends after the limit), or null when the limit is a normal end.
  const char *unterminated = nullptr;
  size_t (*records)(const uint8_t *header) = nullptr;
  uint8_t recordHeader = 0;
  uint64_t (*recordPayload)(const uint8_t *header, const uint8_t *record) = nullptr;
  // A header that fails this check is no command (the maintenance packet's
  // header check): the introducer stands alone.
  bool (*check)(const uint8_t *header) = nullptr;
  // Set for a form the printer rejects: the command is still this long.
  const char *fault = nullptr;
};

// The start of a command, as far as its header tells.
struct HeaderMatch {
  enum Kind : uint8_t {
    kNeed,     // `size` bytes are needed to tell
    kUnknown,  // no command: the first `size` bytes (1 or 2) are skipped
    kFound,    // `shape`, whose whole header is present
  } kind;
  size_t size = 0;
  const CommandShape *shape = nullptr;
};

// A byte that does not begin a command is an unknown sequence of one.
HeaderMatch MatchHeader(const uint8_t *p, size_t n);

// A whole command measured in a buffer that may end early.
struct Measured {
  enum Kind : uint8_t {
    kNeed,     // `length` bytes are needed in all
    kUnknown,  // no command: `length` bytes are skipped
    kCommand,  // `shape`, `length` bytes long
    kRefused,  // `shape` declares `declared` bytes, over kMaxCommandBytes;
               // only the first `length` bytes (its header) are taken
  } kind;
  size_t length = 0;
  const CommandShape *shape = nullptr;
  uint64_t declared = 0;
  bool unterminated = false;  // text that reached its limit without a 00
};

Measured MeasureCommand(const uint8_t *p, size_t n);

}  // namespace rwsim
