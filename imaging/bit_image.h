// The picture types the raster pipeline passes between its stages, and the
// limits that keep hostile sizes from turning into huge allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rw {

// No decoded, scaled or caller-supplied picture may exceed this many pixels
// (for example 8192 x 4096, or a 576-dot receipt 58000 rows long). Sizes are
// checked before anything of that size is allocated.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 25;

// True when a w x h picture is non-empty and within kMaxImagePixels.
inline bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
         width * height <= kMaxImagePixels;
}

// 3 bytes per pixel (R, G, B), rows top first, no row padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// One dot per bit: rows top first, whole bytes per row, most significant bit
// = leftmost dot, 1 = black.
struct BitImage {
  int width = 0;        // dots that carry the picture
  int height = 0;       // rows
  int bytesPerRow = 0;  // row step in bytes
  std::vector<uint8_t> bits;

  const uint8_t *Row(int y) const { return bits.data() + static_cast<size_t>(y) * bytesPerRow; }
  uint8_t *Row(int y) { return bits.data() + static_cast<size_t>(y) * bytesPerRow; }
};

// Zeroes every bit of every row from dot `width` to the end of the row, so
// that what the caller's bytes held beyond the picture never prints.
void ClearPaddingBits(BitImage &image);

}  // namespace rw
