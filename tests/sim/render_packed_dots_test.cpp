// Dots packed eight to a byte, going out (the PNG writer) and coming in
// (printed bit images): every dot must land on its own place at every width
// and offset, including the dots after the last whole byte.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <memory>
#include <random>

#include "sim/render/png_writer.h"

namespace {

TEST(PngWriter, EveryDotKeepsItsPlaceAtEveryWidth) {
  std::mt19937 random(7);
  for (int width : {1, 7, 8, 9, 63, 64, 65, 576, 583}) {
    SCOPED_TRACE(width);
    rwsim::Bitmap bmp(width, 5);
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < width; ++x)
        // Any non-zero dot is black, whatever its value.
        bmp.Row(y)[x] = random() % 3 == 0 ? uint8_t(1 + random() % 255) : 0;
    const std::vector<uint8_t> png = rwsim::EncodePng(bmp);
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void *)> pixels(
        stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 1), &stbi_image_free);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, bmp.Height());
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += (pixels.get()[y * w + x] == 0) != (bmp.Row(y)[x] != 0);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(DrawBits, EveryDotKeepsItsPlaceAndTheDotsUnderIt) {
  std::mt19937 random(11);
  struct Case {
    int widthDots, x, sx;
  } cases[] = {{64, 0, 1}, {61, 3, 1}, {72, 500, 1}, {72, 510, 1}, {16, -5, 1}, {20, 7, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.widthDots << " dots at " << c.x << ", x" << c.sx);
    const int bytesPerRow = (c.widthDots + 7) / 8 + 1, rows = 3;
    std::vector<uint8_t> bits(size_t(bytesPerRow) * rows);
    for (auto &b : bits) b = uint8_t(random());
    rwsim::Bitmap bmp(576, rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 576; ++x) bmp.Row(y)[x] = random() % 5 == 0;
    const rwsim::Bitmap before = bmp;
    bmp.DrawBits(bits.data(), bytesPerRow, c.widthDots, rows, c.x, 0, c.sx);
    int wrong = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 576; ++x) {
        const int dot = (x - c.x) / c.sx;
        const bool drawn = x >= c.x && dot < c.widthDots &&
                           (bits[size_t(y) * bytesPerRow + dot / 8] >> (7 - dot % 8) & 1);
        wrong += bmp.Row(y)[x] != (before.Row(y)[x] || drawn);
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
