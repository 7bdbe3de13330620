// Reader for Windows bitmaps, the one path every BMP takes: the 12-, 40-,
// 56-, 108- and 124-byte info headers; 1, 4 and 8 bits through a palette,
// 24 bits, and 16 and 32 bits with the default channels or bit-field masks.
// It is exact about what the data holds: a picture whose rows, palette or
// masks the data does not reach, or whose pixels name palette entries it
// does not have, is refused with the reason recorded (picture_reasons.h),
// and nothing is allocated before the data is known to hold every row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/bit_image.h"

namespace rw {

struct BmpPicture {
  RgbImage image;
  int bitCount = 0;  // as the info header states it
};

// What the headers say, once every check has passed: the palette (or
// masks) and every row lie inside the data, and every palette index the
// pixels hold names an entry.
struct BmpLayout {
  int width = 0;
  int height = 0;  // rows of the picture
  bool bottomUp = true;
  int bitCount = 0;
  uint64_t rowBytes = 0;  // stored row length, padded to 4 bytes
  uint64_t pixelOffset = 0;
  // 1, 4 and 8 bits: entries of 3 (12-byte header) or 4 bytes, blue first.
  uint64_t paletteOffset = 0;
  int paletteEntries = 0;
  int paletteEntryBytes = 4;
  // 16 and 32 bits: where red, green and blue lie in a pixel.
  std::array<uint32_t, 3> masks{};
};

// The palette index of pixel x in a stored row of 1, 4 or 8 bits per pixel
// (1 bit: most significant first; 4 bits: high nibble first).
inline unsigned BmpPaletteIndex(const uint8_t *row, int64_t x, int bitCount) {
  if (bitCount == 8) return row[x];
  if (bitCount == 4) return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// The layout, or nothing with the reason recorded when the data is not a
// bitmap (no "BM"), is of a form not read here (compressed, other bit
// counts or headers), is over kMaxImagePixels, ends before its palette,
// masks or last pixel (the last row may lack its padding), or has pixels
// naming a palette entry the file does not have.
std::optional<BmpLayout> InspectBmp(std::span<const uint8_t> data);

// The picture, or nothing with the reason recorded: exactly what InspectBmp
// refuses.
std::optional<BmpPicture> ReadBmp(std::span<const uint8_t> data);

}  // namespace rw
