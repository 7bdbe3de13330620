// GIF: the general decoder draws the first image's pixels as its LZW codes
// come and stops without complaint when the data ends, leaving the rest of
// the picture as background. Counting the pixels the codes stand for tells
// whether the data holds them all.
#include <vector>

#include "base/byte_order.h"
#include "imaging/image_completeness.h"

namespace rw {
namespace {

class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> d) : d_(d) {}
  bool Has(size_t n) const { return d_.size() - pos_ >= n; }
  uint8_t Next() { return d_[pos_++]; }
  const uint8_t *Take(size_t n) {
    const uint8_t *p = d_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  std::span<const uint8_t> d_;
  size_t pos_ = 0;
};

size_t ColourTableBytes(uint8_t flags) { return flags & 0x80 ? 3 * (size_t{2} << (flags & 7)) : 0; }

// Skips a chain of data sub-blocks up to its empty terminator.
bool SkipSubBlocks(Bytes &in) {
  for (;;) {
    if (!in.Has(1)) return false;
    const uint8_t length = in.Next();
    if (length == 0) return true;
    if (!in.Has(length)) return false;
    in.Take(length);
  }
}

// Follows the LZW codes the way the decoder does (a clear code first, code
// widths growing with the table up to 12 bits) and counts the pixels they
// stand for, until `needed` is reached or the codes or the data end.
bool LzwYields(Bytes &in, uint64_t needed) {
  if (needed == 0) return true;
  if (!in.Has(1)) return false;
  const int minimum = in.Next();
  if (minimum > 12) return false;
  const int clear = 1 << minimum;
  std::vector<uint32_t> length(8192, 1);  // pixels each code stands for
  int codeSize = minimum + 1, mask = (1 << codeSize) - 1, next = clear + 2, previous = -1;
  bool cleared = false;
  uint32_t bits = 0;
  int held = 0, blockLeft = 0;
  uint64_t produced = 0;
  for (;;) {
    if (held < codeSize) {
      if (blockLeft == 0) {
        if (!in.Has(1)) return false;
        blockLeft = in.Next();
        if (blockLeft == 0) return false;  // the codes ended short
      }
      if (!in.Has(1)) return false;
      --blockLeft;
      bits |= uint32_t{in.Next()} << held;
      held += 8;
      continue;
    }
    const int code = static_cast<int>(bits & uint32_t(mask));
    bits >>= codeSize;
    held -= codeSize;
    if (code == clear) {
      codeSize = minimum + 1;
      mask = (1 << codeSize) - 1;
      next = clear + 2;
      previous = -1;
      cleared = true;
      continue;
    }
    if (code == clear + 1 || code > next || !cleared) return false;
    if (previous >= 0) {
      if (next >= 8192) return false;
      length[next++] = length[previous] + 1;
    } else if (code == next) {
      return false;
    }
    produced += length[code];
    if (produced >= needed) return true;
    if ((next & mask) == 0 && next <= 0x0FFF) {
      ++codeSize;
      mask = (1 << codeSize) - 1;
    }
    previous = code;
  }
}

}  // namespace

bool GifHoldsEveryPixel(std::span<const uint8_t> data) {
  Bytes in(data);
  if (!in.Has(13)) return false;
  const uint8_t *screen = in.Take(13);
  const uint32_t screenWidth = Le16(screen + 6), screenHeight = Le16(screen + 8);
  const uint8_t screenFlags = screen[10];
  if (!in.Has(ColourTableBytes(screenFlags))) return false;
  in.Take(ColourTableBytes(screenFlags));
  for (;;) {
    if (!in.Has(1)) return false;
    const uint8_t tag = in.Next();
    if (tag == 0x21) {
      if (!in.Has(1)) return false;
      // The decoder reads a graphic control block of any other length than
      // 4 as that many bytes and no chain after it.
      if (in.Next() == 0xF9) {
        if (!in.Has(1)) return false;
        const uint8_t length = in.Next();
        if (!in.Has(length)) return false;
        in.Take(length);
        if (length != 4) continue;
      }
      if (!SkipSubBlocks(in)) return false;
      continue;
    }
    if (tag != 0x2C) return false;  // the trailer before any image, or junk
    if (!in.Has(9)) return false;
    const uint8_t *image = in.Take(9);
    const uint32_t x = Le16(image), y = Le16(image + 2), width = Le16(image + 4), height = Le16(image + 6);
    if (x + width > screenWidth || y + height > screenHeight) return false;
    const uint8_t flags = image[8];
    if (!(flags & 0x80) && !(screenFlags & 0x80)) return false;  // no colour table at all
    if (!in.Has(ColourTableBytes(flags))) return false;
    in.Take(ColourTableBytes(flags));
    return LzwYields(in, uint64_t(width) * height);
  }
}

}  // namespace rw
