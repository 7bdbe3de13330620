// Reader for the uncompressed Windows bitmap forms (1, 4, 8 and 24 bits per
// pixel). It runs before the general decoder because it is exact about the
// palette and row order that printer drivers' bitmaps use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/bit_image.h"

namespace rw {

struct BmpPicture {
  RgbImage image;
  int bitCount = 0;  // as the info header states it
};

// What the headers say, once every check that does not need the pixels has
// passed: the palette and every row lie inside the data.
struct BmpLayout {
  int width = 0;
  int height = 0;      // rows of the picture
  bool bottomUp = true;
  int bitCount = 0;
  uint64_t rowBytes = 0;       // stored row length, padded to 4 bytes
  uint64_t pixelOffset = 0;
  uint64_t paletteOffset = 0;  // meaningful for 1, 4 and 8 bits
};

// The palette index of pixel x in a stored row of 1, 4 or 8 bits per pixel
// (1 bit: most significant first; 4 bits: high nibble first).
inline unsigned BmpPaletteIndex(const uint8_t *row, int64_t x, int bitCount) {
  if (bitCount == 8) return row[x];
  if (bitCount == 4) return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

std::optional<BmpLayout> InspectBmp(std::span<const uint8_t> data);

// The picture, or nothing when the data is not a bitmap this reader takes
// (other signature, compressed, 16 or 32 bits, truncated rows or palette,
// or more than kMaxImagePixels). Nothing is allocated before the data is
// known to hold every row.
std::optional<BmpPicture> ReadBmp(std::span<const uint8_t> data);

}  // namespace rw
