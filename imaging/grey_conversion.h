// Grey levels (0 = black, 255 = white) from colour pixels, with pixels that
// carry alpha composited over white paper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/bit_image.h"
#include "rollwise.h"

namespace rw {

// Caller pixel layouts: the public codes under the names the pipeline uses.
enum PixelFormat : int {
  kPixelBitsMsbFirst = ROLLWISE_PIXEL_FORMAT_BITS_MSB_FIRST,  // leftmost dot in bit 7, 1 = black
  kPixelBitsLsbFirst = ROLLWISE_PIXEL_FORMAT_BITS_LSB_FIRST,  // leftmost dot in bit 0, 1 = black
  kPixelGrey8 = ROLLWISE_PIXEL_FORMAT_GREY,
  kPixelRgb24 = ROLLWISE_PIXEL_FORMAT_RGB,
  kPixelBgr24 = ROLLWISE_PIXEL_FORMAT_BGR,
  kPixelArgb32 = ROLLWISE_PIXEL_FORMAT_ARGB,
  kPixelRgba32 = ROLLWISE_PIXEL_FORMAT_RGBA,
  kPixelAbgr32 = ROLLWISE_PIXEL_FORMAT_ABGR,
  kPixelBgra32 = ROLLWISE_PIXEL_FORMAT_BGRA,
};

// Bytes one pixel takes in a row for the byte formats (grey and colour); 0
// for the bit formats and for unknown codes.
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

// One grey byte per pixel (stride = width) of caller pixels in a colour
// format (kPixelRgb24 to kPixelBgra32); rows advance by `stride`. The caller has checked the format and that
// every row lies inside the buffer.
std::vector<uint8_t> GreyFromColourPixels(const uint8_t *pixels, int width, int height, size_t stride, int format);

}  // namespace rw
