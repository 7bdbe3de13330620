// Turns the bytes of printed text into characters: the multi-byte
// encodings of the printer's multi-byte (Kanji) mode through iconv, and
// the single-byte code tables of code_tables.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace rwsim {

// The printer's multi-byte encodings, by their ESC 9 number: 0 GBK (read as
// its superset GB18030), 1 UTF-8, 3 BIG5, 4 Shift-JIS, 5 EUC-KR. Until a
// stream chooses one, the printer takes a sequence that is valid UTF-8 as
// UTF-8 and anything else as GBK, so that text from every converting SDK
// function previews legibly.
enum class MultiByteEncoding : uint8_t { kAuto, kGbk, kUtf8, kBig5, kShiftJis, kEucKr };

// False for a number the printer does not know (the encoding stays).
bool EncodingFromNumber(int number, MultiByteEncoding *encoding);
const char *EncodingName(MultiByteEncoding encoding);

// The printer sizes a character of multi-byte text by its code: below
// U+0100 (and the half-width katakana) a half-width cell, everything else a
// full-width one. A single-byte code table's characters are all half-width.
inline bool FullWidth(char32_t cp) { return cp >= 0x100 && !(cp >= 0xFF61 && cp <= 0xFF9F); }

struct DecodedChar {
  size_t length = 0;  // bytes taken; 0 when the character needs more bytes
  char32_t cp = 0;    // U+FFFD for bytes that form no character
};

class TextDecoder {
 public:
  TextDecoder() = default;
  ~TextDecoder();
  TextDecoder(const TextDecoder &) = delete;
  TextDecoder &operator=(const TextDecoder &) = delete;

  // One character starting at p[0] (a byte 80-FF) in multi-byte mode.
  // `atEnd` says that no more bytes will come, so a cut sequence is taken
  // as it is.
  DecodedChar DecodeMultiByte(const uint8_t *p, size_t n, MultiByteEncoding encoding, bool atEnd);
  // A byte 80-FF in single-byte mode, from the ESC t code table.
  char32_t DecodeCodePage(uint8_t byte, int codeTable);

 private:
  char32_t Convert(const char *from, const uint8_t *p, size_t n);

  std::map<const char *, void *> converters_;  // iconv_t by source encoding
  std::map<const char *, std::array<char32_t, 128>> codeTables_;  // by iconv name
};

}  // namespace rwsim
