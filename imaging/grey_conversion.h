// Grey levels (0 = black, 255 = white) from colour pixels, with pixels that
// carry alpha composited over white paper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/bit_image.h"

namespace rw {

// Caller pixel layouts, by the codes callers pass.
enum PixelFormat : int {
  kPixelBitsMsbFirst = 1,  // 1 bit per dot, leftmost dot in bit 7, 1 = black
  kPixelBitsLsbFirst = 2,  // 1 bit per dot, leftmost dot in bit 0, 1 = black
  kPixelGrey8 = 3,
  kPixelRgb24 = 4,
  kPixelBgr24 = 5,
  kPixelArgb32 = 6,
  kPixelRgba32 = 7,
  kPixelAbgr32 = 8,
  kPixelBgra32 = 9,
};

// Bytes one pixel takes in a row for formats 3 to 9; 0 for the bit formats
// and for unknown codes.
int BytesPerPixel(int format);

// A grey picture to binarize; rows advance by `stride` bytes.
struct GreyView {
  const uint8_t *data = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;
};

// One grey byte per pixel of an RGB picture (stride = width).
std::vector<uint8_t> GreyFromRgb(const RgbImage &image);

// One grey byte per pixel (stride = width) of caller pixels in formats 4 to
// 9; rows advance by `stride`. The caller has checked the format and that
// every row lies inside the buffer.
std::vector<uint8_t> GreyFromColourPixels(const uint8_t *pixels, int width, int height, size_t stride, int format);

}  // namespace rw
