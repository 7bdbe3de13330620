/*
 * Converts colour pixels to one grey byte each through tables built once: per-channel products are
 * summed in a fixed order and truncated, then, for formats with alpha, a second lookup blends that
 * grey toward white. ConvertRows walks the rows by the caller's stride and writes them packed, so
 * the output stride is always the width; the public functions only choose its channel offsets for
 * each format.
 */
#include "imaging/grey_conversion.h"

#include <array>

namespace rw {
namespace {

// grey = trunc(0.587 G + 0.299 R + 0.114 B) in double precision, added in
// that order. The products are tabulated; the sums stay per pixel so that
// every result is bit-for-bit the direct evaluation.
struct GreyTables {
  std::array<double, 256> r, g, b;
  // alpha[A][grey]: grey composited over white at opacity A / 255.
  std::array<std::array<uint8_t, 256>, 256> alpha;

  GreyTables() {
    for (int v = 0; v < 256; ++v) {
      r[v] = 0.299 * v;
      g[v] = 0.587 * v;
      b[v] = 0.114 * v;
    }
    for (int a = 0; a < 256; ++a) {
      // clear is the share of white paper: A = 0 gives 255 whatever the grey, A = 255 gives the
      // grey itself, and A = 128 over black gives about 127 + 0.5, stored as 127.
      const double clear = 1 - a / 255.0;
      for (int grey = 0; grey < 256; ++grey) {
        alpha[a][grey] = static_cast<uint8_t>(grey * (1 - clear) + 255 * clear + 0.5);
      }
    }
  }
};

const GreyTables &Tables() {
  // Built on first use and shared by every later call; a function-local static is initialised once
  // even with concurrent callers.
  static const GreyTables tables;
  return tables;
}

inline uint8_t Grey(const GreyTables &t, uint8_t r, uint8_t g, uint8_t b) {
  // The cast truncates: pure red 255 gives 76.245, stored as 76.
  return static_cast<uint8_t>(t.g[g] + t.r[r] + t.b[b]);
}

// Byte offsets of R, G, B and alpha (-1: none) within one pixel.
template <int R, int G, int B, int A, int Size>
void ConvertRows(const uint8_t *pixels, int width, int height, size_t stride, uint8_t *out) {
  const GreyTables &t = Tables();
  for (int y = 0; y < height; ++y) {
    // Each row starts stride bytes after the one before, so padding between rows is skipped;
    // within a row pixels are Size bytes apart.
    const uint8_t *p = pixels + size_t(y) * stride;
    for (int x = 0; x < width; ++x, p += Size) {
      const uint8_t grey = Grey(t, p[R], p[G], p[B]);
      if constexpr (A >= 0) {
        *out++ = t.alpha[p[A]][grey];
      } else {
        *out++ = grey;
      }
    }
  }
}

}  // namespace

int BytesPerPixel(int format) {
  switch (format) {
    case kPixelGrey8: return 1;
    case kPixelRgb24:
    case kPixelBgr24: return 3;
    case kPixelArgb32:
    case kPixelRgba32:
    case kPixelAbgr32:
    case kPixelBgra32: return 4;
    default: return 0;
  }
}

std::vector<uint8_t> GreyFromRgb(const RgbImage &image) {
  std::vector<uint8_t> grey(size_t(image.width) * size_t(image.height));
  // RgbImage rows are packed, three bytes per pixel, so the stride is the width times 3.
  ConvertRows<0, 1, 2, -1, 3>(image.pixels.get(), image.width, image.height, size_t(image.width) * 3, grey.data());
  return grey;
}

std::vector<uint8_t> GreyFromColourPixels(const uint8_t *pixels, int width, int height, size_t stride, int format) {
  std::vector<uint8_t> grey(size_t(width) * size_t(height));
  uint8_t *out = grey.data();
  switch (format) {
    case kPixelRgb24: ConvertRows<0, 1, 2, -1, 3>(pixels, width, height, stride, out); break;
    case kPixelBgr24: ConvertRows<2, 1, 0, -1, 3>(pixels, width, height, stride, out); break;
    case kPixelArgb32: ConvertRows<1, 2, 3, 0, 4>(pixels, width, height, stride, out); break;
    case kPixelRgba32: ConvertRows<0, 1, 2, 3, 4>(pixels, width, height, stride, out); break;
    case kPixelAbgr32: ConvertRows<3, 2, 1, 0, 4>(pixels, width, height, stride, out); break;
    case kPixelBgra32: ConvertRows<2, 1, 0, 3, 4>(pixels, width, height, stride, out); break;
    // Any other code, grey and the bit formats included, leaves an empty vector rather than width
    // x height zeros.
    default: grey.clear(); break;
  }
  return grey;
}

}  // namespace rw
