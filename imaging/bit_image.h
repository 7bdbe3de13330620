// The picture types the raster pipeline passes between its stages, and the
// limits that keep hostile sizes from turning into huge allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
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

// Pixel memory with the function that releases it, so that a decoder's own
// buffer can be taken over rather than copied.
using PixelBuffer = std::unique_ptr<uint8_t[], void (*)(void *)>;
inline void FreePixels(void *pixels) { std::free(pixels); }

// 3 bytes per pixel (R, G, B), rows top first, no row padding. The pixels
// come from the allocator uncleared, for two reasons: a decoder writes
// every one of them, so clearing is wasted work on the largest buffer of
// the pipeline; and a pixel a decoder failed to write then holds whatever
// the allocator left there, which the fuzz target can tell apart.
struct RgbImage {
  int width = 0;
  int height = 0;
  PixelBuffer pixels{nullptr, FreePixels};

  // For a size ImageSizeAllowed accepts; throws std::bad_alloc like any
  // other allocation of the pipeline.
  static RgbImage Uninitialised(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.reset(static_cast<uint8_t *>(std::malloc(image.Size())));
    if (!image.pixels) throw std::bad_alloc();
    return image;
  }
  size_t Size() const { return size_t(width) * size_t(height) * 3; }
  std::span<const uint8_t> Bytes() const { return {pixels.get(), Size()}; }
  uint8_t *Row(int y) { return pixels.get() + size_t(y) * size_t(width) * 3; }
  const uint8_t *Row(int y) const { return pixels.get() + size_t(y) * size_t(width) * 3; }
};

// The size a picture is printed at.
struct PrintSize {
  int width = 0;
  int height = 0;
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
