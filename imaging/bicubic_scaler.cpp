/*
 * Resizes a packed 3-byte-per-pixel RGB image by separable bicubic interpolation. TapsFor
 * precomputes, for each destination column and each destination row, four clamped source indices
 * and their kernel weights. ScaleBicubic then sums the 4x4 source neighbourhood of each output
 * pixel, weighting each sample by the product of its row and column weights. Each channel is
 * rounded and clamped to a byte.
 */
#include "imaging/bicubic_scaler.h"

#include <cmath>

namespace rw {
namespace {

// The Keys cubic kernel with a = -1. It is 1 at t = 0 and 0 at t = 1 and for t ≥ 2.
double Cubic(double t) {
  t = std::fabs(t);
  if (t <= 1) return t * t * t - 2 * t * t + 1;
  if (t <= 2) return -t * t * t + 5 * t * t - 8 * t + 4;
  return 0;
}

// For one destination coordinate: the four clamped source indices and their
// weights. Computed once per column and once per row.
struct Taps {
  int index[4];
  double weight[4];
};

std::vector<Taps> TapsFor(int destination, int source) {
  std::vector<Taps> taps(static_cast<size_t>(destination));
  const double scale = static_cast<double>(source) / destination;
  for (int i = 0; i < destination; ++i) {
    // Maps the centre of destination pixel i to a source coordinate. Scaling 2 to 4 gives i = 0 at
    // s ≈ -0.25, so base is -1 and d is about 0.75.
    const double s = (i + 0.4999999) * scale - 0.5;
    const double base = std::floor(s);
    const double d = s - base;
    const int b = static_cast<int>(base);
    const double w[4] = {Cubic(d + 1), Cubic(d), Cubic(1 - d), Cubic(2 - d)};
    for (int k = 0; k < 4; ++k) {
      int at = b - 1 + k;
      // Out-of-range taps are clamped to the edge pixel, repeating it. In the example above,
      // indices -2..1 become 0, 0, 0, 1.
      at = at < 0 ? 0 : at >= source ? source - 1 : at;
      taps[i].index[k] = at;
      taps[i].weight[k] = w[k];
    }
  }
  return taps;
}

uint8_t ToByte(double sum) {
  // Adds 0.5 and truncates to round, and clamps results outside 0-255 that the negative kernel
  // lobes can produce.
  const double v = sum + 0.5;
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

RgbImage ScaleBicubic(const RgbImage &source, int width, int height) {
  const std::vector<Taps> columns = TapsFor(width, source.width);
  const std::vector<Taps> rows = TapsFor(height, source.height);
  RgbImage out = RgbImage::Uninitialised(width, height);
  const size_t sourceStride = size_t(source.width) * 3;
  uint8_t *dst = out.pixels.get();
  for (int y = 0; y < height; ++y) {
    const Taps &row = rows[y];
    const uint8_t *lines[4];
    // The four source lines used by this destination row, resolved once for the whole row.
    for (int j = 0; j < 4; ++j) lines[j] = source.pixels.get() + size_t(row.index[j]) * sourceStride;
    for (int x = 0; x < width; ++x, dst += 3) {
      const Taps &col = columns[x];
      double r = 0, g = 0, b = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
          const double w = row.weight[j] * col.weight[i];
          const uint8_t *px = lines[j] + size_t(col.index[i]) * 3;
          r += w * px[0];
          g += w * px[1];
          b += w * px[2];
        }
      }
      dst[0] = ToByte(r);
      dst[1] = ToByte(g);
      dst[2] = ToByte(b);
    }
  }
  return out;
}

}  // namespace rw
