// The PNG writer packs eight dots into each byte: every dot must land on its
// own pixel, at every width, including the dots after the last whole byte.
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

}  // namespace
