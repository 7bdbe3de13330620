// QR codes: symbol sizes, the buffers' limits, the grey picture for
// printing, and zbarimg reading what we draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/qr_render.h"
#include "rollwise.h"
#include "tests/imaging/symbol_readers.h"

namespace {

constexpr uint32_t kLight = 0xFFFFFFFFu;
constexpr uint32_t kDark = 0xFF000000u;

TEST(QrRender, SymbolWidthFollowsTheDataAndTheVersion) {
  std::string digits;
  for (int n = 1; n <= 17; ++n) {
    digits += char('0' + n % 10);
    EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(digits.c_str(), 0, 0), 21) << digits;  // 17 bytes fit version 1-L
  }
  const std::string eighteen(18, 'x');
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(eighteen.c_str(), 0, 0), 25);
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(eighteen.c_str(), 1, 0), 25);  // raised to the version that holds it
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth("A", 5, 0), 37);               // a larger version is kept
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(std::string(14, 'x').c_str(), 0, 3), 25);  // level H: 14 bytes in version 2
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(std::string(15, 'x').c_str(), 0, 3), 29);
  // Version 40-L holds 2953 bytes in one 8-bit segment and no more.
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(std::string(2953, 'x').c_str(), 0, 0), 177);
  EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(std::string(2954, 'x').c_str(), 0, 0), 0);
}

TEST(QrRender, RefusedArguments) {
  struct Bad {
    const char *text;
    int version, level;
  };
  for (const Bad &b : {Bad{nullptr, 0, 0}, Bad{"", 0, 0}, Bad{"A", -1, 0}, Bad{"A", 41, 0}, Bad{"A", 0, -1},
                       Bad{"A", 0, 4}}) {
    EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(b.text, b.version, b.level), 0);
    EXPECT_EQ(rw::PageModeQrWidth(b.text, b.version, b.level), 0);
    uint32_t pixels[4] = {5, 5, 5, 5};
    int w = -1, h = -1;
    EXPECT_EQ(JX_Qrcode_GetQrcodeRGBAData(b.text, b.version, b.level, 0, 1, pixels, sizeof pixels, &w, &h), 0);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(pixels[0], 5u);
    uint8_t grey[4] = {9, 9, 9, 9};
    int side = -1;
    EXPECT_FALSE(rw::RenderQrGrey(b.text, b.version, b.level, 1, grey, sizeof grey, side));
    EXPECT_EQ(side, -1);
  }
}

TEST(QrRender, PixelBufferLimitAndColours) {
  const char *text = "rollwise";
  const int w = 21;
  std::vector<uint32_t> pixels(size_t(w) * w + 1, 0x55555555u);
  int width = 0, height = 0;
  EXPECT_EQ(JX_Qrcode_GetQrcodeRGBAData(text, 0, 1, kLight, kDark, pixels.data(), 4 * w * w - 1, &width, &height), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(pixels[0], 0x55555555u);
  EXPECT_EQ(JX_Qrcode_GetQrcodeRGBAData(text, 0, 1, kLight, kDark, nullptr, 4 * w * w, &width, &height), 0);

  ASSERT_EQ(JX_Qrcode_GetQrcodeRGBAData(text, 0, 1, kLight, kDark, pixels.data(), 4 * w * w, &width, &height), 1);
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, w);
  EXPECT_EQ(pixels.back(), 0x55555555u);
  for (int i = 0; i < w * w; ++i) ASSERT_TRUE(pixels[size_t(i)] == kLight || pixels[size_t(i)] == kDark) << i;
  // Module (0,0) is the finder's dark corner, (7,7) the separator's light corner.
  EXPECT_EQ(pixels[0], kDark);
  EXPECT_EQ(pixels[7 * w + 7], kLight);
}

TEST(QrRender, ZbarReadsWhatWeDraw) {
  SKIP_WITHOUT("zbarimg");
  const std::vector<std::string> texts = {
      "1", "Hello, printer", "https://example.com/receipt?id=42&total=19.99",
      "Gr\xC3\xBC\xC3\x9F" "e \xE4\xBD\xA0\xE5\xA5\xBD", std::string(300, 'Q')};
  for (int level = 0; level <= 3; ++level) {
    for (const auto &text : texts) {
      SCOPED_TRACE("level " + std::to_string(level) + " text " + text);
      int width = JX_Qrcode_GetQrcodeWidth(text.c_str(), 0, level);
      ASSERT_GT(width, 0);
      std::vector<uint32_t> pixels(size_t(width) * width);
      int w = 0, h = 0;
      ASSERT_EQ(JX_Qrcode_GetQrcodeRGBAData(text.c_str(), 0, level, kLight, kDark, pixels.data(),
                                            int(pixels.size() * 4), &w, &h), 1);
      EXPECT_EQ(symtest::ZbarRead(symtest::FromPixels(pixels.data(), w, h, kDark, 16, 4)), text + "\n");
    }
  }
}

TEST(QrRender, GreyPictureForPrinting) {
  const char *text = "12345";
  const int s = 3, side = 63;  // version 1, three dots per module
  std::vector<uint8_t> grey(side * side + 1, 0x77);
  int got = 0;
  EXPECT_FALSE(rw::RenderQrGrey(text, 0, 0, s, grey.data(), side * side - 1, got));
  EXPECT_EQ(grey[0], 0x77);
  EXPECT_FALSE(rw::RenderQrGrey(text, 0, 0, 0, grey.data(), side * side, got));
  EXPECT_FALSE(rw::RenderQrGrey(text, 0, 0, s, nullptr, side * side, got));
  EXPECT_EQ(got, 0);
  ASSERT_TRUE(rw::RenderQrGrey(text, 0, 0, s, grey.data(), side * side, got));
  EXPECT_EQ(got, side);
  EXPECT_EQ(grey.back(), 0x77);

  // The top-left finder: a dark ring 3 pixels wide, a light ring, a dark
  // 9 x 9 centre, then the light separator.
  auto at = [&](int x, int y) { return grey[size_t(y) * side + x]; };
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      int ring = std::min(std::min(x, y), std::min(20 - x, 20 - y));
      uint8_t expected = x > 20 || y > 20 ? 0xFF : ring < 3 ? 0x00 : ring < 6 ? 0xFF : 0x00;
      ASSERT_EQ(at(x, y), expected) << "x " << x << " y " << y;
    }
  }
  // Every module is an s x s square of the symbol's module.
  std::vector<uint32_t> modules(21 * 21);
  int w = 0, h = 0;
  ASSERT_EQ(JX_Qrcode_GetQrcodeRGBAData(text, 0, 0, 0xFF, 0x00, modules.data(), int(modules.size() * 4), &w, &h), 1);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) ASSERT_EQ(at(x, y), modules[size_t(y / s) * 21 + x / s]) << x << "," << y;

  if (symtest::HaveProgram("zbarimg")) {
    EXPECT_EQ(symtest::ZbarRead(symtest::FromGreyBytes(grey.data(), side, side, 12)), std::string(text) + "\n");
  }
}

TEST(QrRender, PageModeWidthLetsTheLibrarySplitTheText) {
  const std::string digits(30, '7');
  EXPECT_EQ(rw::PageModeQrWidth(digits.c_str(), 0, 0), 21);  // numeric mode: 41 digits fit version 1-L
  EXPECT_EQ(rw::QrSymbolWidth(digits.c_str(), 0, 0), 25);    // as bytes it needs version 2
  EXPECT_EQ(rw::PageModeQrWidth("hello", 3, 1), 29);
}

}  // namespace
