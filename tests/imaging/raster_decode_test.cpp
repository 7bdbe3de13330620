// Encoded pictures: the bitmap reader, the general decoder on PNG, JPEG and
// GIF files, the size probe, and data built to hurt.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/raster_test_images.h"
#include "imaging/bmp_reader.h"
#include "imaging/image_decoder.h"
#include "imaging/raster_pipeline.h"
#include "rollwise.h"
#include "tests/support/temp_folder.h"

namespace rw {
namespace {

using test_images::BmpRecipe;
using test_images::MakeBmp;
using test_images::MakeBmp24;

const std::string kData = std::string(ROLLWISE_TEST_DATA) + "/raster/";

uint32_t Colour(int x, int y) { return uint32_t((x * 40) << 16 | (y * 50) << 8 | (x * 7 + y * 3)); }

TEST(RasterBmp, BottomUpAndTopDownGiveTheSamePicture) {
  const auto up = ReadBmp(MakeBmp24(5, 3, Colour, false));
  const auto down = ReadBmp(MakeBmp24(5, 3, Colour, true));
  ASSERT_TRUE(up && down);
  EXPECT_EQ(test_images::Pixels(up->image), test_images::Pixels(down->image));
  EXPECT_EQ(up->bitCount, 24);
  // Top-left pixel, in R, G, B order.
  EXPECT_EQ(up->image.pixels[0], 0);
  EXPECT_EQ(up->image.pixels[3 * 1 + 0], 40);
  EXPECT_EQ(up->image.pixels[3 * 5 * 2 + 1], 100);
}

TEST(RasterBmp, PaletteFormatsLookUpTheirColours) {
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    BmpRecipe s;
    s.width = 11;  // odd, so rows carry padding and half bytes
    s.height = 2;
    s.bitCount = bits;
    const int colours = 1 << bits;
    for (int i = 0; i < colours; ++i) s.palette.push_back(uint32_t(i * 0x010203 + 0x405060));
    for (int i = 0; i < 22; ++i) s.pixels.push_back(uint32_t((i * 5) % colours));
    const auto bmp = ReadBmp(MakeBmp(s));
    ASSERT_TRUE(bmp);
    for (int i = 0; i < 22; ++i) {
      const uint32_t c = s.palette[s.pixels[i]];
      EXPECT_EQ(bmp->image.pixels[3 * i], uint8_t(c >> 16)) << i;
      EXPECT_EQ(bmp->image.pixels[3 * i + 1], uint8_t(c >> 8)) << i;
      EXPECT_EQ(bmp->image.pixels[3 * i + 2], uint8_t(c)) << i;
    }
  }
}

TEST(RasterBmp, ReaderRefusesWhatItDoesNotTake) {
  auto base = MakeBmp24(4, 4, Colour);
  auto with = [&](size_t at, uint32_t v, int bytes) {
    auto d = base;
    for (int i = 0; i < bytes; ++i) d[at + i] = uint8_t(v >> (8 * i));
    return d;
  };
  BmpRecipe eight;
  eight.width = 4;
  eight.height = 4;
  eight.bitCount = 8;
  eight.pixels.assign(16, 1);
  auto shortRow = MakeBmp(eight);
  shortRow.resize(shortRow.size() - 4);  // pixel data one row short
  auto paletteFarOff = MakeBmp(eight);
  paletteFarOff[14] = 0xF0, paletteFarOff[17] = 0x7F;  // info header "size" 0x7FFFFFF0
  auto shortPalette = MakeBmp(eight);
  shortPalette.resize(14 + 40 + 100);
  auto indexPastPalette = MakeBmp(eight);
  indexPastPalette[46] = 1;  // one colour used, while every pixel names the second

  struct Case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"13 bytes", std::vector<uint8_t>(base.begin(), base.begin() + 13)},
      {"header cut", std::vector<uint8_t>(base.begin(), base.begin() + 30)},
      {"signature", with(0, 'X', 1)},
      {"zero width", with(18, 0, 4)},
      {"negative width", with(18, uint32_t(-4), 4)},
      {"zero height", with(22, 0, 4)},
      {"compressed", with(30, 1, 4)},
      {"12 bits", with(28, 12, 2)},
      {"44-byte info header", with(14, 44, 4)},
      {"bit fields on 24 bits", with(30, 3, 4)},
      {"100000 x 100000", with(18, 100000, 4)},
      {"claims 100000 x 100000", with(22, 100000, 4)},
      {"pixel offset past the end", with(10, 0xFFFFFF00, 4)},
      {"palette past the end", paletteFarOff},
      {"one row short", shortRow},
      {"palette cut", shortPalette},
      {"pixel past the palette", indexPastPalette},
  };
  // The size probe refuses exactly what the reader refuses.
  for (const Case &c : cases) {
    EXPECT_FALSE(ReadBmp(c.data)) << c.what;
    EXPECT_FALSE(InspectBmp(c.data)) << c.what;
  }
}

TEST(RasterDecode, FixturesDecodeThroughTheGeneralDecoder) {
  for (const char *name : {"halves.png", "halves.jpg", "halves.gif"}) {
    SCOPED_TRACE(name);
    const auto bytes = test_images::ReadFileBytes(kData + name);
    ASSERT_FALSE(bytes.empty());
    const auto rgb = DecodeWithGeneralDecoder(bytes);
    ASSERT_TRUE(rgb);
    ASSERT_EQ(rgb->width, 16);
    ASSERT_EQ(rgb->height, 8);
    const auto probe = ProbeImageSize(bytes);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->width, 16);
    EXPECT_EQ(probe->height, 8);
    // Left half black, right half white: printed at its own size with a
    // threshold, every row is FF 00.
    const auto bits = PrintableBitImageFromEncodedImage(bytes, 0, 0, 1);
    ASSERT_TRUE(bits);
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(bits->Row(y)[0], 0xFF) << y;
      EXPECT_EQ(bits->Row(y)[1], 0x00) << y;
    }
  }
}

uint32_t Crc(const uint8_t *data, size_t size) { return uint32_t(crc32(0, data, uInt(size))); }

// Every PNG colour type, bit depth and interlace, tRNS and gAMA chunks,
// every filter over several IDAT chunks; JPEG 4:2:0, 4:2:2, 4:4:4, grey,
// progressive, with restart intervals, RGB, CMYK, YCCK and arithmetic
// coded; GIF. Each gives the recorded checksum of its RGB pixels and of the
// bits of an enlarged print (error diffusion, so that every level counts).
// The PNG and GIF checksums are those of the decoder before libpng took
// PNG over. The JPEG ones are libjpeg-turbo's: the earlier decoder rounded
// its inverse DCT and colour conversion differently (samples differ by up
// to 2, see JpegAgreesWithAnotherDecoder), weighted the last column of an
// odd-width 4:2:2 picture towards the wrong chroma sample (up to 87 off)
// and did not read arithmetic coding at all.
TEST(RasterDecode, PicturesDecodeAsRecorded) {
  struct Case {
    const char *file;
    int width, height;
    uint32_t rgb, bits;
  } cases[] = {
      {"decode/png_grey1.png", 13, 7, 0x5fcf573e, 0xf63f7c6d},
      {"decode/png_grey2.png", 13, 7, 0x668722d1, 0x6aa00fc4},
      {"decode/png_grey4_adam7.png", 13, 7, 0x54d4b8a3, 0x7a7be897},
      {"decode/png_grey8_trns.png", 13, 7, 0xf6136e18, 0x22bdf8f2},
      {"decode/png_grey16.png", 13, 7, 0x7339c8d1, 0x9da1409d},
      {"decode/png_greyalpha8.png", 13, 7, 0xf6136e18, 0x22bdf8f2},
      {"decode/png_greyalpha16_adam7.png", 13, 7, 0x7339c8d1, 0x9da1409d},
      {"decode/png_rgb8_adam7.png", 13, 7, 0xfd5cec0c, 0xe8186490},
      {"decode/png_rgb16_trns.png", 13, 7, 0x38644cc1, 0x0460ab51},
      {"decode/png_rgba8.png", 13, 7, 0xfd5cec0c, 0xe8186490},
      {"decode/png_rgba16_adam7.png", 13, 7, 0x38644cc1, 0x0460ab51},
      {"decode/png_palette1.png", 13, 7, 0x4050337a, 0x6d660e61},
      {"decode/png_palette2_adam7.png", 13, 7, 0x7b4da648, 0xd6da8a7f},
      {"decode/png_palette4.png", 13, 7, 0x4aed52db, 0x669aad7f},
      {"decode/png_palette8_trns.png", 13, 7, 0x873f05b3, 0x8c5a73fe},
      {"decode/png_rgb8_filters_idats.png", 61, 40, 0x5e2e9306, 0xc39b52f4},
      {"red_blue.png", 2, 1, 0x7804e5e2, 0x4d15dc30},
      {"halves.png", 16, 8, 0x57a3a720, 0xb4a92eea},
      {"decode/jpeg_420.jpg", 45, 29, 0x73ca84b6, 0x58356be2},
      {"decode/jpeg_422.jpg", 45, 29, 0x79384533, 0xc1372174},
      {"decode/jpeg_444.jpg", 45, 29, 0xe7cf2392, 0x0e986c7c},
      {"decode/jpeg_grey.jpg", 45, 29, 0x6a9e73d0, 0x32b4f50a},
      {"decode/jpeg_progressive.jpg", 45, 29, 0x73ca84b6, 0x58356be2},
      {"decode/jpeg_restart.jpg", 45, 29, 0x73ca84b6, 0x58356be2},
      {"decode/jpeg_rgb.jpg", 45, 29, 0x15032314, 0x018e94e7},
      {"decode/jpeg_cmyk.jpg", 45, 29, 0x2ac416a1, 0xa70da166},
      {"decode/jpeg_ycck.jpg", 45, 29, 0x400012f2, 0xb151ab23},
      {"decode/jpeg_arithmetic.jpg", 45, 29, 0x73ca84b6, 0x58356be2},
      {"halves.jpg", 16, 8, 0x57a3a720, 0xb4a92eea},
      {"halves.gif", 16, 8, 0x57a3a720, 0xb4a92eea},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = test_images::ReadFileBytes(kData + c.file);
    ASSERT_FALSE(bytes.empty());
    const auto rgb = DecodeWithGeneralDecoder(bytes);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->width, c.width);
    EXPECT_EQ(rgb->height, c.height);
    EXPECT_EQ(Crc(rgb->pixels.get(), rgb->Size()), c.rgb);
    const auto bits = BitImageFromEncodedImage(bytes, 2 * c.width - 1, c.height + 3, 2);
    ASSERT_TRUE(bits);
    EXPECT_EQ(Crc(bits->bits.data(), bits->bits.size()), c.bits);
  }
}

// stb_image decodes the same JPEG files on its own: every sample within 2
// of ours, but for the last column of the odd-width 4:2:2 picture, which it
// upsamples from the wrong neighbour. Catches channel order, colour space
// and ink conversion mistakes that a recorded checksum would only freeze.
TEST(RasterDecode, JpegAgreesWithAnotherDecoder) {
  for (const char *file : {"420", "422", "444", "grey", "progressive", "rgb", "cmyk", "ycck"}) {
    SCOPED_TRACE(file);
    const bool h2v1 = std::string(file) == "422";
    const auto bytes = test_images::ReadFileBytes(kData + "decode/jpeg_" + file + ".jpg");
    const auto ours = DecodeWithGeneralDecoder(bytes);
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<uint8_t, void (*)(void *)> theirs(
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 3), stbi_image_free);
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(ours->width, w);
    ASSERT_EQ(ours->height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < (h2v1 ? w - 1 : w); ++x) {
        for (int k = 0; k < 3; ++k) {
          const size_t i = (size_t(y) * w + x) * 3 + k;
          worst = std::max(worst, std::abs(int(ours->pixels[i]) - int(theirs.get()[i])));
        }
      }
    }
    EXPECT_LE(worst, 2);
  }
}

// A JPEG printed at half its size or less is decoded at 1/2, 1/4 or 1/8 of
// it, never below the printed size, and the reduced picture is the whole
// one averaged down.
TEST(RasterDecode, ShrunkJpegsDecodeAtAReducedSize) {
  const auto bytes = test_images::ReadFileBytes(kData + "decode/jpeg_444.jpg");  // 45 x 29
  struct Case {
    int targetWidth, targetHeight;
    int width, height;
  } cases[] = {
      {45, 29, 45, 29}, {90, 10, 45, 29}, {24, 14, 45, 29}, {23, 15, 23, 15},
      {23, 8, 23, 15},  {12, 8, 12, 8},   {6, 1, 6, 4},     {1, 1, 6, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.targetWidth << "x" << c.targetHeight);
    const auto decoded = DecodeWithGeneralDecoder(bytes, [&](int w, int h) {
      EXPECT_EQ(w, 45);
      EXPECT_EQ(h, 29);
      return std::optional(PrintSize{c.targetWidth, c.targetHeight});
    });
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgb.width, c.width);
    EXPECT_EQ(decoded->rgb.height, c.height);
    EXPECT_EQ(decoded->target.width, c.targetWidth);
    EXPECT_EQ(decoded->target.height, c.targetHeight);
  }
  const auto whole = DecodeWithGeneralDecoder(bytes);
  const auto half = DecodeWithGeneralDecoder(bytes, [](int, int) { return std::optional(PrintSize{20, 14}); });
  ASSERT_TRUE(whole && half);
  int64_t difference = 0;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 22; ++x) {
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int j = 0; j < 4; ++j) sum += whole->Row(2 * y + j / 2)[(2 * x + j % 2) * 3 + k];
        difference += std::abs(sum / 4 - int(half->rgb.Row(y)[x * 3 + k]));
      }
    }
  }
  EXPECT_LT(double(difference) / (14 * 22 * 3), 3.0) << "mean difference from the whole picture averaged down";
  // Printed through the pipeline, the size still follows the whole picture.
  const auto printed = PrintableBitImageFromEncodedImage(bytes, 11, 0, 0);
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->width, 11);
  EXPECT_EQ(printed->height, 29 * 11 / 45);
}

std::vector<uint8_t> Pnm(const std::string &header, std::vector<uint8_t> samples) {
  samples.insert(samples.begin(), header.begin(), header.end());
  return samples;
}

// Samples are scaled from the header's maximum; two-byte samples are
// big-endian, grey ones as well as colour ones.
TEST(RasterDecode, PnmSamplesScaleFromTheirMaximum) {
  struct Case {
    const char *what;
    std::vector<uint8_t> data;
    std::vector<uint8_t> rgb;
  } cases[] = {
      {"grey bytes", Pnm("P5\n2 1\n255\n", {0x00, 0xC8}), {0, 0, 0, 200, 200, 200}},
      {"grey to 15, with a comment", Pnm("P5 # two dots\n2 1 15\n", {0x0F, 0x05}), {255, 255, 255, 85, 85, 85}},
      {"grey two-byte samples", Pnm("P5\n2 1\n65535\n", {0xFF, 0xFF, 0x80, 0x00}), {255, 255, 255, 128, 128, 128}},
      {"colour two-byte samples", Pnm("P6\n1 1\n65535\n", {0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00}), {255, 0, 128}},
  };
  for (const Case &c : cases) {
    const auto rgb = DecodeWithGeneralDecoder(c.data);
    ASSERT_TRUE(rgb) << c.what;
    EXPECT_EQ(test_images::Pixels(*rgb), c.rgb) << c.what;
  }
}

TEST(RasterDecode, GeneralDecoderKeepsRgbOrder) {
  const auto rgb = DecodeWithGeneralDecoder(test_images::ReadFileBytes(kData + "red_blue.png"));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(test_images::Pixels(*rgb), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
}

TEST(RasterBmp, SixteenAndThirtyTwoBitsTakeTheirChannelsFromTheMasks) {
  // 2 x 1 pixels of 16 bits with 5-6-5 bit fields: pure red, then blue.
  std::vector<uint8_t> bmp;
  test_images::PutLe(bmp, 'B' | 'M' << 8, 2);
  test_images::PutLe(bmp, 54 + 12 + 4, 4);
  test_images::PutLe(bmp, 0, 4);
  test_images::PutLe(bmp, 54 + 12, 4);
  for (uint64_t v : {40, 2, 1}) test_images::PutLe(bmp, v, 4);
  test_images::PutLe(bmp, 1, 2);
  test_images::PutLe(bmp, 16, 2);
  test_images::PutLe(bmp, 3, 4);
  for (int i = 0; i < 5; ++i) test_images::PutLe(bmp, 0, 4);
  for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) test_images::PutLe(bmp, mask, 4);
  for (uint32_t px : {0xF800u, 0x001Fu}) test_images::PutLe(bmp, px, 2);
  const auto picture = ReadBmp(bmp);
  ASSERT_TRUE(picture);
  EXPECT_EQ(test_images::Pixels(picture->image), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
  bmp.resize(bmp.size() - 1);
  EXPECT_FALSE(ReadBmp(bmp)) << "one byte short";
}

TEST(RasterDecode, ThirtyTwoBitBitmapsLeaveAlphaAside) {
  std::vector<uint8_t> bmp;
  test_images::PutLe(bmp, 'B' | 'M' << 8, 2);
  test_images::PutLe(bmp, 54 + 16, 4);
  test_images::PutLe(bmp, 0, 4);
  test_images::PutLe(bmp, 54, 4);
  for (uint64_t v : {40, 2, 2}) test_images::PutLe(bmp, v, 4);
  test_images::PutLe(bmp, 1, 2);
  test_images::PutLe(bmp, 32, 2);
  for (int i = 0; i < 6; ++i) test_images::PutLe(bmp, 0, 4);
  for (uint32_t px : {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}) test_images::PutLe(bmp, px, 4);
  const auto bits = BitImageFromEncodedImage(bmp, 2, 2, 0);
  ASSERT_TRUE(bits);
  // Stored bottom-up: top row white then black, bottom row black then white.
  EXPECT_EQ(bits->bits, (std::vector<uint8_t>{0x40, 0x80}));
}

TEST(RasterDecode, ScalingOnlyWhenTheSizeDiffers) {
  const auto bmp = MakeBmp24(7, 5, Colour);
  const auto direct = BitImageFromEncodedImage(bmp, 7, 5, 2);
  const auto printable = PrintableBitImageFromEncodedImage(bmp, 0, 0, 2);
  ASSERT_TRUE(direct && printable);
  EXPECT_EQ(direct->bits, printable->bits);
  const auto wide = PrintableBitImageFromEncodedImage(bmp, 14, 0, 2);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 14);
  EXPECT_EQ(wide->height, 10);
}

std::vector<uint8_t> Chunk(const char *type, const std::vector<uint8_t> &body) {
  std::vector<uint8_t> out;
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(body.size() >> (8 * i)));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
  // zlib starts over when handed no buffer, which an empty vector may give.
  if (!body.empty()) crc = crc32(crc, body.data(), uInt(body.size()));
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(crc >> (8 * i)));
  return out;
}

// A valid PNG of w x h grey pixels whose compressed stream holds `raw` bytes.
std::vector<uint8_t> GreyPng(uint32_t w, uint32_t h, size_t raw) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                               uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                               8, 0, 0, 0, 0};
  const auto head = Chunk("IHDR", ihdr);
  png.insert(png.end(), head.begin(), head.end());
  std::vector<uint8_t> zeros(raw, 0);
  uLongf packedSize = compressBound(uLong(raw));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, zeros.data(), uLong(raw), 9);
  packed.resize(packedSize);
  const auto idat = Chunk("IDAT", packed);
  png.insert(png.end(), idat.begin(), idat.end());
  const auto end = Chunk("IEND", {});
  png.insert(png.end(), end.begin(), end.end());
  return png;
}

TEST(RasterDecode, HostileDataIsRefused) {
  EXPECT_TRUE(DecodeWithGeneralDecoder(GreyPng(4, 4, 4 * 5))) << "the honest PNG decodes";
  auto corrupt = test_images::ReadFileBytes(kData + "halves.png");
  for (size_t i = 33; i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
  auto cut = test_images::ReadFileBytes(kData + "halves.jpg");
  cut.resize(cut.size() / 2);
  const std::string pnm = "P5\n60000 60000\n255\n";
  // A few bytes declaring the largest picture allowed (8192 x 4096) must not
  // make the decoder allocate and fill it.
  const std::string bigPnm = "P5\n8192 4096\n255\n";
  auto bigJpeg = test_images::ReadFileBytes(kData + "halves.jpg");
  bigJpeg[94] = 0x10, bigJpeg[95] = 0x00, bigJpeg[96] = 0x20, bigJpeg[97] = 0x00;  // frame 8192 x 4096
  // The fixture's second table (AC, 22 bytes at 124) taken out: its scan
  // would decode with memory the decoder never filled.
  auto noAcTable = test_images::ReadFileBytes(kData + "halves.jpg");
  ASSERT_EQ(noAcTable[125], 0xC4);
  ASSERT_EQ(noAcTable[128], 0x10);
  noAcTable.erase(noAcTable.begin() + 124, noAcTable.begin() + 124 + 22);
  auto bigGif = test_images::ReadFileBytes(kData + "halves.gif");
  for (size_t at : {size_t{6}, size_t{0x3D}}) {  // screen and image
    bigGif[at] = 0x00, bigGif[at + 1] = 0x20, bigGif[at + 2] = 0x00, bigGif[at + 3] = 0x10;
  }
  const std::string tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x18\0", 18) + std::string(768, '\x7F');

  struct Case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"PNG stream inflating to 16 MiB for a 4 x 4 picture", GreyPng(4, 4, 16u << 20)},
      {"PNG over the pixel limit", GreyPng(8192, 8192, 64)},
      {"PNG with its chunks scrambled", corrupt},
      {"JPEG cut in half", cut},
      {"PNM claiming 60000 x 60000", {pnm.begin(), pnm.end()}},
      {"PNM header of the largest picture, no pixels", {bigPnm.begin(), bigPnm.end()}},
      {"JPEG frame of the largest picture, three bytes of scan", bigJpeg},
      {"GIF of the largest picture, nineteen bytes of codes", bigGif},
      {"JPEG scan with a Huffman table never defined", noAcTable},
      {"PNG stream inflating one byte short", GreyPng(4, 4, 4 * 5 - 1)},
      {"TGA, which has no signature", {tga.begin(), tga.end()}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(DecodeWithGeneralDecoder(c.data)) << c.what;
    EXPECT_FALSE(BitImageFromEncodedImage(c.data, 8, 8, 0)) << c.what;
  }
  const auto claim = MakeBmp24(2, 2, Colour);
  auto huge = claim;
  huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;  // width 100000
  huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;  // height 100000
  EXPECT_FALSE(ProbeImageSize(huge));
  EXPECT_FALSE(PrintableBitImageFromEncodedImage(huge, 0, 0, 0));
}

// The decoders find short data themselves and say so; an interlaced or
// partial GIF frame still needs every one of its pixels.
TEST(RasterDecode, CutPicturesSayWhereTheyEnd) {
  const auto gif = test_images::ReadFileBytes(kData + "halves.gif");
  ASSERT_GT(gif.size(), 40u);
  const auto bmp = MakeBmp24(16, 8, Colour);
  struct Case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"GIF without its last bytes", {gif.begin(), gif.end() - 3}},
      {"GIF cut inside its codes", {gif.begin(), gif.end() - (gif.size() - 40)}},
      {"BMP without its last row", {bmp.begin(), bmp.end() - 48}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DecodeWithGeneralDecoder(c.data));
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
    EXPECT_NE(std::string(rollwise_last_error_message()).find("ends before the last pixel of its 16x8 picture"),
              std::string::npos)
        << rollwise_last_error_message();
    EXPECT_FALSE(ProbeImageSize(c.data));
  }
}

TEST(RasterDecode, FilesAreReadWholeOrNotAtAll) {
  const std::string dir = rwtest::ProcessTempDir();
  const std::string path = dir + "raster_decode_picture.bmp";
  test_images::WriteFileBytes(path, MakeBmp24(3, 2, Colour));
  const auto bytes = ReadImageFile(path.c_str());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, MakeBmp24(3, 2, Colour));
  const std::string empty = dir + "raster_decode_empty.bmp";
  test_images::WriteFileBytes(empty, {});
  EXPECT_FALSE(ReadImageFile(empty.c_str()));
  EXPECT_FALSE(ReadImageFile((dir + "raster_decode_missing.bmp").c_str()));
  EXPECT_FALSE(ReadImageFile(dir.c_str())) << "a folder";
  EXPECT_FALSE(ReadImageFile("/dev/zero")) << "a device that never ends";
  EXPECT_FALSE(ReadImageFile(nullptr));
  EXPECT_FALSE(ReadImageFile(""));
}

}  // namespace
}  // namespace rw
