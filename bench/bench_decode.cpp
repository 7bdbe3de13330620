// Printing a 576x1600 photo-like PNG and JPEG at their own size with the
// ordered dither (JX_Pos_PrintRasterImageFromData into a memory buffer),
// side by side with the floor: a plain C program that decodes the same file
// with libpng or libjpeg-turbo and runs the same grey and dither loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/decode_floor.h"
#include "bench/side_by_side.h"
#include "rollwise.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 1600;

// Smooth gradients with rings and a little sensor noise: a photograph's
// kind of detail, so that the compressed files are of a photograph's size.
std::vector<uint8_t> TestCard() {
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  uint32_t noise = 12345;
  auto grain = [&](double v) {
    noise = noise * 1103515245u + 12345u;
    return uint8_t(std::clamp(v + double(int(noise >> 16 & 15) - 8), 0.0, 255.0));
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t *p = &rgb[(size_t(y) * kWidth + x) * 3];
      const double dx = x - kWidth / 2.0, dy = y - kHeight / 3.0;
      const double ring = 0.5 + 0.5 * std::sin(std::sqrt(dx * dx + dy * dy) / 9.0);
      p[0] = grain(255.0 * x / kWidth);
      p[1] = grain(255.0 * ring);
      p[2] = grain(255.0 * y / kHeight);
    }
  }
  return rgb;
}

struct Encoded {
  std::unique_ptr<unsigned char, void (*)(void *)> bytes{nullptr, std::free};
  size_t size = 0;
};

}  // namespace

int main() {
  const std::vector<uint8_t> rgb = TestCard();
  Encoded png, jpeg;
  png.bytes.reset(encode_png(rgb.data(), kWidth, kHeight, &png.size));
  jpeg.bytes.reset(encode_jpeg(rgb.data(), kWidth, kHeight, 90, &jpeg.size));
  if (!png.bytes || !jpeg.bytes) {
    std::fprintf(stderr, "could not encode the test card\n");
    return 2;
  }
  JX_HANDLE memory = JX_Port_OpenMemoryBuffer(1 << 22);
  std::vector<unsigned char> bits(size_t(kWidth + 7) / 8 * kHeight);
  bool met = true;
  auto compare = [&](const char *what, const Encoded &file, const char *floorName,
                     int (*floorPrint)(const unsigned char *, size_t, unsigned char *, int, int)) {
    const auto c = bench::CompareCpu(
        [&] {
          JX_Port_ClearMemoryBufferData(memory);
          if (JX_Pos_PrintRasterImageFromData(memory, 0, 0, file.bytes.get(), int(file.size), 0, 0) != 1) {
            std::fprintf(stderr, "%s: print failed\n", what);
            std::exit(2);
          }
        },
        [&] {
          if (!floorPrint(file.bytes.get(), file.size, bits.data(), kWidth, kHeight)) {
            std::fprintf(stderr, "%s: floor failed\n", what);
            std::exit(2);
          }
        });
    met = bench::Report(what, floorName, c, 0.9) && met;
  };
  std::printf("576x1600 picture decoded and printed with the ordered dither; CPU ms per picture, medians\n");
  compare("PNG (RGB, 8 bits) -> GS v 0 in a memory buffer:", png, "libpng + dither loop:", floor_png_print);
  compare("JPEG (quality 90, 4:2:0) -> GS v 0 likewise:", jpeg, "libjpeg-turbo + dither loop:", floor_jpeg_print);
  std::printf("  (file sizes: PNG %zu bytes, JPEG %zu bytes)\n", png.size, jpeg.size);
  JX_Port_Close(memory);
  return met ? 0 : 1;
}
