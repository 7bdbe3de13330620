/*
 * Decodes printer text bytes one character at a time. DecodeMultiByte first measures a sequence
 * with byte-range rules for UTF-8 or the chosen double-byte encoding, then passes exactly that
 * many bytes to Convert, which runs iconv into UTF-32LE. Each source name's converter is opened on
 * first use and kept in converters_ until destruction, a failed open included, so it is never
 * retried. DecodeCodePage uses a code table of code_tables.h when there is one, and otherwise
 * builds a 128-entry table through Convert once per iconv name and caches it.
 */
#include "sim/render/text_decoder.h"

#include <iconv.h>

#include <cstring>
#include "base/byte_order.h"
#include "sim/render/code_tables.h"

namespace rwsim {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool Between(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// Bytes of the UTF-8 sequence led by p[0]: its length, 0 when more bytes
// are needed, or -1 when it is not a valid start (then `bad` bytes form the
// broken piece).
int Utf8Length(const uint8_t *p, size_t n, size_t *bad) {
  const uint8_t b = p[0];
  // Leads C0, C1, F5-FF and the continuation bytes 80-BF start no sequence and count as one broken
  // byte.
  int length = Between(b, 0xC2, 0xDF) ? 2 : Between(b, 0xE0, 0xEF) ? 3 : Between(b, 0xF0, 0xF4) ? 4 : 0;
  if (!length) {
    *bad = 1;
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // A cut sequence asks for more bytes before the later bytes are checked at all.
    if (size_t(i) >= n) return 0;
    uint8_t lo = 0x80, hi = 0xBF;
    // These second-byte limits shut out overlong forms (E0 80-9F, F0 80-8F), surrogates (ED A0-BF)
    // and code points above U+10FFFF (F4 90 and up).
    if (i == 1 && b == 0xE0) lo = 0xA0;
    if (i == 1 && b == 0xED) hi = 0x9F;
    if (i == 1 && b == 0xF0) lo = 0x90;
    if (i == 1 && b == 0xF4) hi = 0x8F;
    if (!Between(p[i], lo, hi)) {
      *bad = size_t(i);
      return -1;
    }
  }
  return length;
}

// Length of a two-byte (or GB18030 four-byte) sequence, 0 for more bytes,
// -1 when the lead byte stands alone.
int DoubleByteLength(MultiByteEncoding encoding, const uint8_t *p, size_t n) {
  const uint8_t lead = p[0];
  auto trail = [&](size_t i) { return i < n ? int(p[i]) : -1; };
  switch (encoding) {
    case MultiByteEncoding::kGbk: {
      if (!Between(lead, 0x81, 0xFE)) return -1;
      const int t = trail(1);
      if (t < 0) return 0;
      // A digit 30-39 as the second byte marks the GB18030 four-byte form, for example 81 30 81
      // 30; each missing byte asks for more as soon as it is needed.
      if (Between(uint8_t(t), 0x30, 0x39)) {
        const int t2 = trail(2), t3 = trail(3);
        if (t2 < 0) return 0;
        if (!Between(uint8_t(t2), 0x81, 0xFE)) return -1;
        if (t3 < 0) return 0;
        return Between(uint8_t(t3), 0x30, 0x39) ? 4 : -1;
      }
      // A two-byte GBK trail is any byte from 40 to FE except 7F.
      return Between(uint8_t(t), 0x40, 0x7E) || Between(uint8_t(t), 0x80, 0xFE) ? 2 : -1;
    }
    case MultiByteEncoding::kBig5: {
      if (!Between(lead, 0x81, 0xFE)) return -1;
      const int t = trail(1);
      if (t < 0) return 0;
      return Between(uint8_t(t), 0x40, 0x7E) || Between(uint8_t(t), 0xA1, 0xFE) ? 2 : -1;
    }
    case MultiByteEncoding::kShiftJis: {
      if (Between(lead, 0xA1, 0xDF)) return 1;  // half-width katakana
      if (!Between(lead, 0x81, 0x9F) && !Between(lead, 0xE0, 0xFC)) return -1;
      const int t = trail(1);
      if (t < 0) return 0;
      return Between(uint8_t(t), 0x40, 0x7E) || Between(uint8_t(t), 0x80, 0xFC) ? 2 : -1;
    }
    case MultiByteEncoding::kEucKr: {
      if (!Between(lead, 0xA1, 0xFE)) return -1;
      const int t = trail(1);
      if (t < 0) return 0;
      return Between(uint8_t(t), 0xA1, 0xFE) ? 2 : -1;
    }
    default:
      return -1;
  }
}

}  // namespace

// Number 2 has no encoding here; on false *encoding is left as it was.
bool EncodingFromNumber(int number, MultiByteEncoding *encoding) {
  switch (number) {
    case 0: *encoding = MultiByteEncoding::kGbk; return true;
    case 1: *encoding = MultiByteEncoding::kUtf8; return true;
    case 3: *encoding = MultiByteEncoding::kBig5; return true;
    case 4: *encoding = MultiByteEncoding::kShiftJis; return true;
    case 5: *encoding = MultiByteEncoding::kEucKr; return true;
    default: return false;
  }
}

const char *EncodingName(MultiByteEncoding encoding) {
  switch (encoding) {
    case MultiByteEncoding::kGbk: return "GB18030";
    case MultiByteEncoding::kUtf8: return "UTF-8";
    case MultiByteEncoding::kBig5: return "BIG5";
    case MultiByteEncoding::kShiftJis: return "SHIFT_JIS";
    case MultiByteEncoding::kEucKr: return "EUC-KR";
    // kAuto never reaches Convert, because DecodeMultiByte turns it into UTF-8 or GBK first.
    default: return "auto";
  }
}

TextDecoder::~TextDecoder() {
  for (auto &entry : converters_)
    if (entry.second != reinterpret_cast<void *>(-1)) iconv_close(static_cast<iconv_t>(entry.second));
}

char32_t TextDecoder::Convert(const char *from, const uint8_t *p, size_t n) {
  // The map compares the pointers, not the text, so the same name given through a different
  // pointer opens a second converter.
  auto it = converters_.find(from);
  if (it == converters_.end())
    it = converters_.emplace(from, static_cast<void *>(iconv_open("UTF-32LE", from))).first;
  iconv_t cd = static_cast<iconv_t>(it->second);
  // A converter that failed to open gives U+FFFD for every character.
  if (cd == reinterpret_cast<iconv_t>(-1)) return kReplacement;
  // Resetting the shift state makes each character convert on its own, whatever came before it.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  char in[8];
  std::memcpy(in, p, n);
  char out[16];
  char *inPtr = in, *outPtr = out;
  size_t inLeft = n, outLeft = sizeof out;
  // A failed conversion, leftover input or less than one 4-byte output unit gives U+FFFD; only the
  // first code point written is returned.
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 ||
      sizeof out - outLeft < 4)
    return kReplacement;
  const auto *u = reinterpret_cast<const uint8_t *>(out);
  return char32_t(rw::Le32(u));
}

DecodedChar TextDecoder::DecodeMultiByte(const uint8_t *p, size_t n, MultiByteEncoding encoding,
                                         bool atEnd) {
  if (encoding == MultiByteEncoding::kUtf8 || encoding == MultiByteEncoding::kAuto) {
    size_t bad = 1;
    const int length = Utf8Length(p, n, &bad);
    if (length > 0) return {size_t(length), Convert("UTF-8", p, size_t(length))};
    // A sequence cut off before the end of the stream takes no bytes, so the caller comes back
    // with more.
    if (length == 0 && !atEnd) return {0, 0};
    // In UTF-8 mode a cut sequence at the end becomes one U+FFFD for all n bytes, and a broken one
    // a U+FFFD for its `bad` bytes.
    if (encoding == MultiByteEncoding::kUtf8) return {length == 0 ? n : bad, kReplacement};
    // In auto mode anything that is not valid UTF-8 is read again as GBK: B0 A1 fails as UTF-8 (B0
    // cannot lead) and decodes as a GBK pair.
    encoding = MultiByteEncoding::kGbk;
  }
  const int length = DoubleByteLength(encoding, p, n);
  if (length == 0) return atEnd ? DecodedChar{n, kReplacement} : DecodedChar{0, 0};
  // A bad lead or trail takes one byte only, so the following byte is tried as a lead of its own.
  if (length < 0) return {1, kReplacement};
  return {size_t(length), Convert(EncodingName(encoding), p, size_t(length))};
}

char32_t TextDecoder::DecodeCodePage(uint8_t byte, int codeTable) {
  // Bytes below 80 decode as themselves in every code table.
  if (byte < 0x80) return byte;
  if (const auto *own = OwnCodeTable(codeTable)) return (*own)[size_t(byte - 0x80)];
  const char *name = CodeTableIconvName(codeTable);
  auto it = codeTables_.find(name);
  if (it == codeTables_.end()) {
    std::array<char32_t, 128> table{};
    // All 128 high bytes are converted at once; a byte the code page lacks becomes U+FFFD.
    for (int b = 0x80; b <= 0xFF; ++b) {
      const uint8_t one = uint8_t(b);
      table[size_t(b - 0x80)] = Convert(name, &one, 1);
    }
    it = codeTables_.emplace(name, table).first;
  }
  return it->second[size_t(byte - 0x80)];
}

}  // namespace rwsim
