#include "imaging/binarization.h"

#include <vector>

namespace rw {
namespace {

constexpr std::array<uint8_t, 256> MakeDitherMatrix() {
  std::array<uint8_t, 256> m{};
  // M(2n) = [4M + 0, 4M + 2; 4M + 3, 4M + 1], from the 1 x 1 matrix [0].
  int size = 1;
  int values[16][16] = {};
  while (size < 16) {
    for (int y = size - 1; y >= 0; --y) {
      for (int x = size - 1; x >= 0; --x) {
        const int v = 4 * values[y][x];
        values[y][x] = v;
        values[y][x + size] = v + 2;
        values[y + size][x] = v + 3;
        values[y + size][x + size] = v + 1;
      }
    }
    size *= 2;
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) m[y * 16 + x] = static_cast<uint8_t>(values[y][x]);
  }
  m[15 * 16 + 0] = 254;
  return m;
}

BitImage BlankBits(int width, int height) {
  BitImage out;
  out.width = width;
  out.height = height;
  out.bytesPerRow = (width + 7) / 8;
  out.bits.assign(size_t(out.bytesPerRow) * size_t(height), 0);
  return out;
}

// Packs one row of decisions, computed by black(x), eight dots a byte.
template <class Black>
void PackRow(uint8_t *row, int width, Black black) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) byte = (byte << 1) | (black(x + k) ? 1u : 0u);
    *row++ = static_cast<uint8_t>(byte);
  }
  if (x < width) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) byte = (byte << 1) | (x + k < width && black(x + k) ? 1u : 0u);
    *row = static_cast<uint8_t>(byte);
  }
}

BitImage OrderedDither(const GreyView &g) {
  BitImage out = BlankBits(g.width, g.height);
  for (int y = 0; y < g.height; ++y) {
    const uint8_t *grey = g.data + size_t(y) * g.stride;
    const uint8_t *m = kDitherMatrix.data() + (y % 16) * 16;
    PackRow(out.Row(y), g.width, [&](int x) { return grey[x] <= m[x % 16]; });
  }
  return out;
}

BitImage MeanThreshold(const GreyView &g) {
  // Integer sums are exact, so this equals summing in double precision.
  uint64_t sum = 0;
  for (int y = 0; y < g.height; ++y) {
    const uint8_t *grey = g.data + size_t(y) * g.stride;
    for (int x = 0; x < g.width; ++x) sum += grey[x];
  }
  const double mean = static_cast<double>(sum) / g.width / g.height;
  BitImage out = BlankBits(g.width, g.height);
  for (int y = 0; y < g.height; ++y) {
    const uint8_t *grey = g.data + size_t(y) * g.stride;
    PackRow(out.Row(y), g.width, [&](int x) { return grey[x] < mean; });
  }
  return out;
}

// Serpentine error diffusion over 44ths. The kernel reaches two rows down,
// so three rows of values are live at a time; each row has two cells of
// margin on either side that soak up the shares falling outside the picture.
class ErrorDiffusion {
 public:
  explicit ErrorDiffusion(const GreyView &g) : g_(g), rowLen_(size_t(g.width) + 4) {
    for (auto &row : rows_) row.assign(rowLen_, 0.0);
  }

  BitImage Run() {
    BitImage out = BlankBits(g_.width, g_.height);
    Load(0);
    Load(1);
    for (int y = 0; y < g_.height; ++y) {
      Load(y + 2);
      double *cur = Values(y), *next = Values(y + 1), *after = Values(y + 2);
      uint8_t *bits = out.Row(y);
      if (y % 2 == 0) {
        for (int x = 0; x < g_.width; ++x) Spread<1>(cur, next, after, x, bits);
      } else {
        for (int x = g_.width - 1; x >= 0; --x) Spread<-1>(cur, next, after, x, bits);
      }
    }
    return out;
  }

 private:
  double *Values(int y) { return rows_[y % 3].data() + 2; }

  void Load(int y) {
    if (y >= g_.height) return;
    const uint8_t *grey = g_.data + size_t(y) * g_.stride;
    double *v = Values(y);
    for (int x = 0; x < g_.width; ++x) v[x] = grey[x];
  }

  // Shares are e * weight / 44. Weights 4 and 6 reuse the quotients of 1 and
  // 3: scaling by a power of two is exact, so the sums are unchanged.
  template <int Ahead>
  static void Spread(double *cur, double *next, double *after, int x, uint8_t *bits) {
    const double v = cur[x];
    double e;
    if (v < 128) {
      e = v;
      bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    } else {
      e = v - 255;
    }
    const double s1 = e / 44, s3 = (e * 3) / 44, s5 = (e * 5) / 44;
    const double s4 = s1 * 4, s6 = s3 * 2;
    constexpr int a = Ahead;
    cur[x + a] += s6;
    cur[x + 2 * a] += s4;
    next[x - 2 * a] += s3;
    next[x - a] += s5;
    next[x] += s6;
    next[x + a] += s5;
    next[x + 2 * a] += s3;
    after[x - 2 * a] += s1;
    after[x - a] += s3;
    after[x] += s4;
    after[x + a] += s3;
    after[x + 2 * a] += s1;
  }

  const GreyView &g_;
  size_t rowLen_;
  std::vector<double> rows_[3];
};

}  // namespace

const std::array<uint8_t, 256> kDitherMatrix = MakeDitherMatrix();

std::optional<BitImage> Binarize(const GreyView &grey, int method) {
  switch (method) {
    case kOrderedDither: return OrderedDither(grey);
    case kMeanThreshold: return MeanThreshold(grey);
    case kErrorDiffusion: return ErrorDiffusion(grey).Run();
    default: return std::nullopt;
  }
}

}  // namespace rw
