// Grey conversion, binarization, scaling and the pixel entry of the raster
// pipeline.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "imaging/bicubic_scaler.h"
#include "imaging/binarization.h"
#include "imaging/raster_pipeline.h"
#include "imaging/raster_test_images.h"

namespace rw {
namespace {

// A missing image becomes an empty vector, so a failed conversion shows up as a mismatch instead
// of a dereferenced nullopt.
std::vector<uint8_t> Bits(const std::optional<BitImage> &image) { return image ? image->bits : std::vector<uint8_t>{}; }

std::optional<BitImage> FromGrey(const std::vector<uint8_t> &grey, int w, int h, int method) {
  // The stride equals the width and the byte count is the buffer size, so each grey byte is one
  // dot.
  return BitImageFromPixels(PixelSource{grey.data(), int64_t(grey.size()), w, h, w, kPixelGrey8}, method);
}

std::vector<uint8_t> NoisyGrey(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> grey(size_t(w) * h);
  // A left-to-right ramp x x 255 / w, shifted by 7 per row, plus up to 39 of noise, wrapped mod
  // 256. The fixed seed gives the same picture on every run.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = uint8_t((x * 255 / w + y * 7 + rng() % 40) % 256);
  return grey;
}

TEST(RasterDither, MatrixIsTheBayerMatrixWithoutWhiteDots) {
  const std::vector<uint8_t> first(kDitherMatrix.begin(), kDitherMatrix.begin() + 16);
  const std::vector<uint8_t> last(kDitherMatrix.end() - 16, kDitherMatrix.end());
  EXPECT_EQ(first, (std::vector<uint8_t>{0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170}));
  EXPECT_EQ(last, (std::vector<uint8_t>{254, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 245, 117, 213, 85}));
  // Tallies every matrix entry: none may be 255, and exactly two are 254.
  std::vector<int> seen(256, 0);
  for (uint8_t v : kDitherMatrix) ++seen[v];
  EXPECT_EQ(seen[255], 0);
  EXPECT_EQ(seen[254], 2);
}

TEST(RasterBinarize, SmallPicturesGiveTheDocumentedBytes) {
  struct Case {
    std::vector<uint8_t> grey;
    int w, h, method;
    // The expected rows, most significant bit first, where a set bit is a printed dot.
    std::vector<uint8_t> bits;
  } cases[] = {
      {{120, 120}, 2, 1, 0, {0x40}},  // only the second dot's matrix value (128) reaches 120
      {{120, 120}, 2, 1, 1, {0x00}},  // nothing is below the mean
      {{120, 120}, 2, 1, 2, {0x80}},  // the first dot passes 120 x 6 / 44 on, the second ends white
      {{255}, 1, 1, 0, {0x00}},
      {{255}, 1, 1, 1, {0x00}},
      {{255}, 1, 1, 2, {0x00}},
      {std::vector<uint8_t>(16 * 2, 0), 16, 2, 0, std::vector<uint8_t>(4, 0xFF)},
      {std::vector<uint8_t>(16 * 2, 255), 16, 2, 0, std::vector<uint8_t>(4, 0x00)},
      {std::vector<uint8_t>(16 * 2, 77), 16, 2, 1, std::vector<uint8_t>(4, 0x00)},
      // Width 9: two bytes per row, only the top bit of the second byte used.
      {std::vector<uint8_t>(9 * 2, 0), 9, 2, 0, {0xFF, 0x80, 0xFF, 0x80}},
      {std::vector<uint8_t>(9 * 2, 0), 9, 2, 1, {0x00, 0x00, 0x00, 0x00}},
      {std::vector<uint8_t>(9 * 2, 0), 9, 2, 2, {0xFF, 0x80, 0xFF, 0x80}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " method " << c.method);
    const auto image = FromGrey(c.grey, c.w, c.h, c.method);
    ASSERT_TRUE(image);
    // Rows take whole bytes: width 9 needs (9 + 7) / 8 = 2, and the seven unused bits stay clear,
    // as the 0x80 second bytes show.
    EXPECT_EQ(image->bytesPerRow, (c.w + 7) / 8);
    EXPECT_EQ(image->bits, c.bits);
  }
}

TEST(RasterBinarize, MeanThresholdSplitsAtTheMean) {
  // Mean of 10, 20, 30, 40 is 25: the two darker dots print.
  EXPECT_EQ(Bits(FromGrey({10, 40, 20, 30}, 4, 1, 1)), std::vector<uint8_t>{0xA0});
}

// The error diffusion written out as plainly as it is defined: a whole
// picture of doubles, every share bounds-checked and computed as e x w / 44.
std::vector<uint8_t> PlainErrorDiffusion(const std::vector<uint8_t> &grey, int w, int h) {
  // Works on doubles over the whole picture, so carried errors keep their fractions and may push
  // values outside 0 to 255.
  std::vector<double> v(grey.begin(), grey.end());
  // The rows are the current row and the next two, and the columns are offsets -2 to 2 along the
  // scan. The weights add up to 10 + 22 + 12 = 44, so when every target lies inside the picture
  // the shares sum to the whole error.
  const int weights[3][5] = {{0, 0, 0, 6, 4}, {3, 5, 6, 5, 3}, {1, 3, 4, 3, 1}};
  for (int y = 0; y < h; ++y) {
    // Even rows run left to right and odd rows right to left. dir also mirrors the kernel, so its
    // forward side always points to the dots not yet decided.
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = dir == 1 ? i : w - 1 - i;
      double &cell = v[size_t(y) * w + x];
      // The error is what the dot loses by snapping: 100 goes to 0 and passes on 100, while 200
      // goes to 255 and passes on -55.
      const double e = cell < 128 ? cell : cell - 255;
      cell = cell < 128 ? 0 : 255;
      for (int dy = 0; dy < 3; ++dy) {
        for (int k = -2; k <= 2; ++k) {
          const int wgt = weights[dy][k + 2];
          const int nx = x + k * dir, ny = y + dy;
          // Zero weights skip the dot itself and the two behind it, so decided dots are never
          // touched. Shares that fall outside the picture are dropped, not redistributed.
          if (wgt == 0 || nx < 0 || nx >= w || ny >= h) continue;
          v[size_t(ny) * w + nx] += e * wgt / 44;
        }
      }
    }
  }
  const int B = (w + 7) / 8;
  std::vector<uint8_t> bits(size_t(B) * h, 0);
  // Every cell is now 0 or 255, so this sets bit 0x80 >> (x mod 8) of byte x / 8 for each black
  // dot; x = 9 sets 0x40 in byte 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (v[size_t(y) * w + x] <= 127) bits[size_t(y) * B + x / 8] |= uint8_t(0x80 >> (x % 8));
  return bits;
}

TEST(RasterBinarize, ErrorDiffusionMatchesThePlainDefinition) {
  // The sizes include a single dot, a picture two dots wide, and widths that are not multiples of
  // 8, whose padding bits must stay clear.
  for (auto [w, h] : {std::pair{1, 1}, {2, 7}, {37, 23}, {64, 3}, {101, 40}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const auto grey = NoisyGrey(w, h, unsigned(w * 31 + h));
    const auto first = FromGrey(grey, w, h, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bits, PlainErrorDiffusion(grey, w, h));
    // Converting the same grey a second time must give the same bits.
    EXPECT_EQ(first->bits, Bits(FromGrey(grey, w, h, 2)));  // deterministic
  }
}

TEST(RasterGrey, ColourFormatsAgreeAndAlphaCompositesOverWhite) {
  struct Rgba {
    uint8_t r, g, b, a;
  };
  const std::vector<Rgba> colours = {{255, 255, 255, 255}, {0, 0, 0, 255},   {200, 10, 30, 255}, {10, 200, 30, 128},
                                     {0, 0, 0, 0},         {12, 34, 56, 77}, {255, 0, 0, 1}};
  const int w = int(colours.size());
  for (int format = kPixelRgb24; format <= kPixelBgra32; ++format) {
    SCOPED_TRACE(format);
    const int size = BytesPerPixel(format);
    std::vector<uint8_t> row;
    for (const Rgba &c : colours) {
      const uint8_t byName[4] = {c.r, c.g, c.b, c.a};
      // Each row lists, for one format index, which of r, g, b and a goes into each stored byte.
      // Rows 0 to 3 are empty and unused by this loop.
      static const int order[10][4] = {{}, {}, {}, {}, {0, 1, 2}, {2, 1, 0}, {3, 0, 1, 2}, {0, 1, 2, 3}, {3, 2, 1, 0},
                                       {2, 1, 0, 3}};
      for (int i = 0; i < size; ++i) row.push_back(byName[order[format][i]]);
    }
    // Only one row is converted, so its stride is that row's whole byte count.
    const auto grey = GreyFromColourPixels(row.data(), w, 1, row.size(), format);
    ASSERT_EQ(grey.size(), colours.size());
    for (int i = 0; i < w; ++i) {
      const Rgba &c = colours[i];
      // Luma is truncated toward zero. For formats with alpha it is blended over white, with white
      // weighted by 1 - alpha / 255, and rounded half up. So {10, 200, 30, 128} gives plain 123,
      // and 123 x 0.502 + 255 x 0.498 + 0.5 = 189.2 becomes 189.
      const double plain = std::trunc(0.587 * c.g + 0.299 * c.r + 0.114 * c.b);
      double expected = plain;
      if (size == 4) {
        const double a = 1 - c.a / 255.0;
        expected = std::trunc(plain * (1 - a) + 255 * a + 0.5);
      }
      EXPECT_EQ(grey[i], expected) << "pixel " << i;
    }
    if (size == 4) {
      // Pixel 4 is {0, 0, 0, 0}. With alpha it is white, while the three-byte formats read it as
      // black, 0.
      EXPECT_EQ(grey[4], 255) << "alpha 0 is white whatever the colour";
    }
  }
}

TEST(RasterPixels, BitFormatsAreTakenAsGivenAtTheirStride) {
  const std::vector<uint8_t> msb = {0x80, 0xFF, 0x01, 0x0F};
  // Method 99 is accepted here, whereas the hostile-source test refuses method 3 for RGBA input.
  auto image = BitImageFromPixels(PixelSource{msb.data(), 4, 10, 2, 2, kPixelBitsMsbFirst}, 99);
  ASSERT_TRUE(image) << "the bit formats ignore the method";
  EXPECT_EQ(image->bytesPerRow, 2);
  EXPECT_EQ(image->bits, msb) << "padding bits stay until they are cleared";
  // Width 10 leaves six padding bits in each row's second byte, so 0xFF becomes 0xC0 and 0x0F
  // becomes 0x00.
  ClearPaddingBits(*image);
  EXPECT_EQ(image->bits, (std::vector<uint8_t>{0x80, 0xC0, 0x01, 0x00}));

  const auto lsb = BitImageFromPixels(PixelSource{msb.data(), 4, 16, 2, 2, kPixelBitsLsbFirst}, 0);
  ASSERT_TRUE(lsb);
  // Width 16 leaves no padding, and each byte is bit-reversed: 0x80 becomes 0x01 and 0x0F becomes
  // 0xF0.
  EXPECT_EQ(lsb->bits, (std::vector<uint8_t>{0x01, 0xFF, 0x80, 0xF0}));

  // A stride narrower than the width is allowed and gives narrower rows.
  const auto narrow = PrintableBitImageFromPixels(PixelSource{msb.data(), 4, 20, 2, 2, kPixelBitsMsbFirst}, 0);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->bytesPerRow, 2);
  EXPECT_EQ(narrow->bits, msb);
}

TEST(RasterPixels, HostileSourcesAreRefused) {
  const std::vector<uint8_t> buf(4096, 0);
  struct Case {
    const char *what;
    PixelSource source;
    int method;
  } cases[] = {
      {"null pixels", {nullptr, -1, 4, 4, 4, kPixelGrey8}, 0},
      {"zero width", {buf.data(), 4096, 0, 4, 4, kPixelGrey8}, 0},
      {"negative height", {buf.data(), 4096, 4, -4, 4, kPixelGrey8}, 0},
      {"zero stride", {buf.data(), 4096, 4, 4, 0, kPixelBitsMsbFirst}, 0},
      {"stride shorter than an RGBA row", {buf.data(), 4096, 4, 4, 15, kPixelRgba32}, 0},
      {"stride shorter than a grey row", {buf.data(), 4096, 4, 4, 3, kPixelGrey8}, 0},
      {"fewer bytes than stride x height", {buf.data(), 63, 4, 4, 16, kPixelRgba32}, 0},
      {"a negative byte count", {buf.data(), -1, 4, 4, 16, kPixelRgba32}, 0},
      {"unknown format", {buf.data(), 4096, 4, 4, 16, 10}, 0},
      {"format 0", {buf.data(), 4096, 4, 4, 16, 0}, 0},
      {"unknown method", {buf.data(), 4096, 4, 4, 16, kPixelRgba32}, 3},
      {"over the pixel limit", {buf.data(), INT64_MAX, 1 << 16, 1 << 16, 1 << 16, kPixelGrey8}, 0},
      {"stride x height overflows", {buf.data(), 4096, 1, 1 << 30, 1 << 30, kPixelBitsMsbFirst}, 0},
  };
  // Each source must be refused. For example, 16 bytes per row over 4 rows need 64 bytes where
  // only 63 are given, and 65536 x 65536 is 2^32 dots.
  for (const Case &c : cases) EXPECT_FALSE(BitImageFromPixels(c.source, c.method)) << c.what;
}

TEST(RasterPrintSize, FollowsTheRequestAndTheAspectRatio) {
  struct Case {
    int reqW, reqH, imgW, imgH;
    int w, h;  // 0 x 0: refused
  } cases[] = {
      {200, 0, 100, 50, 200, 100}, {0, 0, 100, 50, 100, 50},   {0, 100, 100, 50, 200, 100},
      {30, 40, 100, 50, 30, 40},   {-5, -1, 100, 50, 100, 50}, {7, 0, 100, 50, 7, 3},
      {1, 0, 1000, 1, 0, 0},       {0, 0, 0, 0, 0, 0},          {12, 8, 0, 0, 12, 8},
      {1 << 20, 1 << 20, 5, 5, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.reqW << "," << c.reqH << " of " << c.imgW << "x" << c.imgH);
    // As the cases show, a non-positive request counts as none. With one side given, the other
    // follows the aspect ratio, so 7 wide of 100 x 50 gives 3.5 high, which comes out as 3. Two
    // given sides are taken as they are, even for an empty image (12 x 8). A zero side, as with 1
    // wide of 1000 x 1, is refused, and so is a 2^20 x 2^20 request.
    const auto size = SettlePrintSize(c.reqW, c.reqH, c.imgW, c.imgH);
    if (c.w == 0) {
      EXPECT_FALSE(size);
    } else {
      ASSERT_TRUE(size);
      EXPECT_EQ(size->width, c.w);
      EXPECT_EQ(size->height, c.h);
    }
  }
}

// Bicubic convolution written out per destination pixel.
RgbImage PlainBicubic(const RgbImage &src, int dw, int dh) {
  // The cubic convolution kernel with a = -1: weight 1 at distance 0, and 0 at distances 1, 2 and
  // beyond.
  auto W = [](double t) {
    t = std::fabs(t);
    return t <= 1 ? t * t * t - 2 * t * t + 1 : t <= 2 ? -t * t * t + 5 * t * t - 8 * t + 4 : 0.0;
  };
  RgbImage out = RgbImage::Uninitialised(dw, dh);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      // Maps the destination dot's centre back into source coordinates. Scaling 9 to 20, x = 0
      // lands near -0.275, so x0 = -1 and dx is about 0.725.
      const double sx = (x + 0.4999999) * (double(src.width) / dw) - 0.5;
      const double sy = (y + 0.4999999) * (double(src.height) / dh) - 0.5;
      const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
      const double dx = sx - x0, dy = sy - y0;
      const double wx[4] = {W(dx + 1), W(dx), W(1 - dx), W(2 - dx)};
      const double wy[4] = {W(dy + 1), W(dy), W(1 - dy), W(2 - dy)};
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
          for (int i = 0; i < 4; ++i) {
            // Taps past the border reuse the edge row or column, so x0 - 1 = -2 reads column 0.
            const int cx = std::clamp(x0 - 1 + i, 0, src.width - 1);
            const int cy = std::clamp(y0 - 1 + j, 0, src.height - 1);
            sum += wy[j] * wx[i] * src.pixels[(size_t(cy) * src.width + cx) * 3 + ch];
          }
        }
        // Adds 0.5 and clamps, because the kernel's negative lobes can overshoot 0 to 255. Within
        // range the cast truncates, so the result is rounded half up.
        const double v = sum + 0.5;
        out.pixels[(size_t(y) * dw + x) * 3 + ch] = v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v);
      }
    }
  }
  return out;
}

TEST(RasterScale, BicubicMatchesThePlainDefinition) {
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(9 * 6 * 3);
  for (uint8_t &b : bytes) b = uint8_t(rng());
  const RgbImage src = test_images::MakeRgb(9, 6, bytes);
  // Covers enlarging, shrinking, a single dot, a wide and short result, and a change of height
  // only.
  for (auto [w, h] : {std::pair{20, 13}, {4, 3}, {1, 1}, {30, 2}, {9, 7}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const RgbImage scaled = ScaleBicubic(src, w, h);
    EXPECT_EQ(scaled.width, w);
    EXPECT_EQ(scaled.height, h);
    EXPECT_EQ(test_images::Pixels(scaled), test_images::Pixels(PlainBicubic(src, w, h)));
  }
}

TEST(RasterScale, UniformPicturesStayUniform) {
  const RgbImage grey = test_images::MakeRgb(3, 3, std::vector<uint8_t>(27, 77));
  const RgbImage up = ScaleBicubic(grey, 17, 5);
  // In the plain definition the four weights sum to 1 for any offset, so a flat 77 stays exactly
  // 77 after rounding.
  for (uint8_t v : up.Bytes()) ASSERT_EQ(v, 77);
}

}  // namespace
}  // namespace rw
