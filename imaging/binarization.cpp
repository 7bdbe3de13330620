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
//
// Every pixel waits for the share its neighbour just passed on, so the
// running time is the length of that chain: the value of the next pixel is
// carried in a register, the decision is taken without a branch, and only
// the share that feeds the next pixel is on the chain.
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
      if (y % 2 == 0) {
        RunRow<1>(y, 0, out.Row(y));
      } else {
        RunRow<-1>(y, g_.width - 1, out.Row(y));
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

  // Shares are e * weight / 44, each rounded once as written. Those of
  // weights 3 and 4 come from the quotients of 6 and 1 scaled by powers of
  // two, which is exact, so every sum is the one the plain formula gives.
  template <int Ahead>
  void RunRow(int y, int first, uint8_t *bits) {
    double *cur = Values(y), *next = Values(y + 1), *after = Values(y + 2);
    constexpr int a = Ahead;
    double v = cur[first];
    for (int i = 0, x = first; i < g_.width; ++i, x += a) {
      const bool black = v < 128;
      const double e = black ? v : v - 255;
      const double s6 = (e * 6) / 44;
      // cur[x + a] already holds the share of two pixels back.
      const double carried = cur[x + a] + s6;
      bits[x >> 3] |= static_cast<uint8_t>(unsigned{black} << (7 - (x & 7)));
      const double s1 = e / 44, s5 = (e * 5) / 44;
      const double s3 = s6 * 0.5, s4 = s1 * 4;
      cur[x + a] = carried;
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
      v = carried;
    }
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
