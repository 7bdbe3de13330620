// JBIG data through the exported JX_Image_ functions, checked against
// JBIG-KIT's own command-line decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "imaging/jbig_codec.h"
#include "imaging/raster_blocks.h"
#include "imaging/raster_test_images.h"
#include "rollwise.h"
#include "tests/support/temp_folder.h"

namespace rw {
namespace {

// Calls the length function, then the fill function with a buffer of exactly that many bytes, and
// expects the fill to report the same count. A zero or negative length gives an empty vector, and
// std::max keeps a negative length from becoming a huge size_t in the vector's constructor.
std::vector<uint8_t> Compress(const std::vector<uint8_t> &pixels, int w, int h, int stride, int format, int method) {
  const int n = JX_Image_GetCompressToJBIGDataLength(pixels.data(), int(pixels.size()), w, h, stride, format, method);
  std::vector<uint8_t> out(size_t(std::max(n, 0)));
  if (n <= 0) return {};
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataBytes(pixels.data(), int(pixels.size()), w, h, stride, format, method,
                                                out.data(), n),
            n);
  return out;
}

TEST(RasterJbig, OneWhiteDot) {
  const std::vector<uint8_t> white = {255};
  const auto jbig = Compress(white, 1, 1, 1, 3, 0);
  ASSERT_GE(jbig.size(), 20u);
  EXPECT_EQ(std::vector<uint8_t>(jbig.begin(), jbig.begin() + 20),
            (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x80, 0x7F, 0, 0, 0}));
  int w = -1, h = -1;
  EXPECT_EQ(JX_Image_DecodeImageSizeFromJBIGData(jbig.data(), int(jbig.size()), &w, &h), 1);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  uint32_t pixel = 0;
  // The colour given first is what a clear bit decodes to and the second is what a set bit decodes
  // to, so the white dot must come back as 0xFFFFFFFF.
  EXPECT_EQ(JX_Image_DecodeRGBAImageFromJBIGData(jbig.data(), int(jbig.size()), 0xFFFFFFFF, 0xFF000000, &pixel, &w, &h),
            1);
  EXPECT_EQ(pixel, 0xFFFFFFFFu);
}

TEST(RasterJbig, LengthAndBytesAgreeAndShortBuffersAreRefused) {
  std::vector<uint8_t> grey(37 * 21);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 13);
  const int n = JX_Image_GetCompressToJBIGDataLength(grey.data(), int(grey.size()), 37, 21, 37, 3, 2);
  ASSERT_GT(n, 20);
  std::vector<uint8_t> out(size_t(n) + 8, 0xEE);
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataBytes(grey.data(), int(grey.size()), 37, 21, 37, 3, 2, out.data(), n + 8), n);
  // A capacity one byte short of n, or no output buffer at all, is refused with 0 rather than
  // given a partial result.
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataBytes(grey.data(), int(grey.size()), 37, 21, 37, 3, 2, out.data(), n - 1), 0);
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataBytes(grey.data(), int(grey.size()), 37, 21, 37, 3, 2, nullptr, n), 0);
  // The caller's size must cover stride x height.
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataLength(grey.data(), int(grey.size()) - 1, 37, 21, 37, 3, 2), 0);
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataLength(nullptr, 100, 37, 21, 37, 3, 2), 0);
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataLength(grey.data(), int(grey.size()), 37, 21, 37, 3, 7), 0);
  // Bit rows narrower than the width would be read past their end.
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataLength(grey.data(), int(grey.size()), 40, 21, 4, 1, 0), 0);
}

TEST(RasterJbig, NineDotsWideDecodesTwoBytesARow) {
  // Format 1 with stride 2 and every bit set: only nine dots per row count.
  const std::vector<uint8_t> bits(2 * 3, 0xFF);
  const auto jbig = Compress(bits, 9, 3, 2, 1, 0);
  ASSERT_FALSE(jbig.empty());
  // The filler value 7 exposes any pixel the decoder leaves unwritten. All 27 pixels must be the
  // set-bit colour 1, so the seven set padding bits in each row's second byte never become dots.
  std::vector<uint32_t> pixels(9 * 3, 7);
  int w = 0, h = 0;
  ASSERT_EQ(JX_Image_DecodeRGBAImageFromJBIGData(jbig.data(), int(jbig.size()), 0, 1, pixels.data(), &w, &h), 1);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(pixels, std::vector<uint32_t>(27, 1));
}

TEST(RasterJbig, BadDataDecodesToNothing) {
  std::vector<uint8_t> grey(64 * 40);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t((i % 64) * 4);
  const auto jbig = Compress(grey, 64, 40, 64, 3, 2);
  ASSERT_GT(jbig.size(), 40u);

  // Returns a copy of the good data with xd written big-endian into bytes 4 to 7 and yd into bytes
  // 8 to 11. The cases pass the real 64 and 40 there, or one of them changed, so only the claimed
  // size differs. Data shorter than 20 bytes is returned unchanged.
  auto header = [&](uint32_t xd, uint32_t yd) {
    auto d = jbig;
    if (d.size() < 20) return d;
    for (int i = 0; i < 4; ++i) d[4 + i] = uint8_t(xd >> (24 - 8 * i)), d[8 + i] = uint8_t(yd >> (24 - 8 * i));
    return d;
  };
  auto corrupt = jbig;
  // Every byte after the first 20 is replaced by i x 37 mod 256, so the header stays as it was.
  for (size_t i = 20; i < corrupt.size(); ++i) corrupt[i] = uint8_t(i * 37);
  BitImage wide;
  wide.width = 10928;
  wide.height = 2;
  wide.bytesPerRow = 1366;
  wide.bits.assign(2 * 1366, 0);
  BitImage widest = wide;
  // This is computed from the old 1366 before the next line lowers bytesPerRow, which gives 10920
  // dots, exactly what 1365 bytes hold. It sits eight dots below the refused 10928-dot picture, so
  // the pair brackets the limit.
  widest.width = widest.bytesPerRow * 8 - 8;
  widest.bytesPerRow = 1365;

  struct Case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"cut in the middle", std::vector<uint8_t>(jbig.begin(), jbig.begin() + long(jbig.size() / 2))},
      {"header only", std::vector<uint8_t>(jbig.begin(), jbig.begin() + 20)},
      {"part of a header", std::vector<uint8_t>(jbig.begin(), jbig.begin() + 7)},
      {"scrambled stripes", corrupt},
      {"zero width", header(0, 40)},
      {"zero height", header(64, 0)},
      {"claims 4 billion rows", header(64, 0xFFFFFFFF)},
      // 25 bytes that the library would expand into 8 million one-dot rows.
      {"one dot wide, 8 million rows", {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00, 0x00, 0x03,
                                        0x00, 0x00, 0x90, 0x7F, 0x00, 0x00, 0x00, 0x6A, 0xA4, 0xDF, 0xFF, 0x02}},
      {"claims more rows than it holds", header(64, 4000)},
      {"wider than the line memory", CompressBitImageToJbig(wide).value()},
  };
  // Every case must fail both calls and zero the sizes that started at -1. The pixel buffer only
  // has room for the 64 x 40 picture that the good data holds.
  for (const Case &c : cases) {
    int w = -1, h = -1;
    EXPECT_EQ(JX_Image_DecodeImageSizeFromJBIGData(c.data.data(), int(c.data.size()), &w, &h), 0) << c.what;
    EXPECT_EQ(w, 0) << c.what;
    EXPECT_EQ(h, 0) << c.what;
    std::vector<uint32_t> pixels(64 * 40);
    w = h = -1;
    EXPECT_EQ(JX_Image_DecodeRGBAImageFromJBIGData(c.data.data(), int(c.data.size()), 0, 1, pixels.data(), &w, &h), 0)
        << c.what;
    EXPECT_EQ(w, 0) << c.what;
  }
  EXPECT_TRUE(DecodeJbig(CompressBitImageToJbig(widest).value(), false)) << "10920 dots still fit";
  int w = -1, h = -1;
  // A null data pointer is refused. Null size pointers are accepted by the size call as long as
  // the data is good, while a null pixel buffer makes the RGBA decode return 0.
  EXPECT_EQ(JX_Image_DecodeImageSizeFromJBIGData(nullptr, 100, &w, &h), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(JX_Image_DecodeImageSizeFromJBIGData(jbig.data(), int(jbig.size()), nullptr, nullptr), 1);
  EXPECT_EQ(JX_Image_DecodeRGBAImageFromJBIGData(jbig.data(), int(jbig.size()), 0, 1, nullptr, &w, &h), 0);
}

// JBIG-KIT's jbgtopbm85 turns our data into a PBM; its bits must be ours.
std::optional<std::vector<uint8_t>> DecodeWithJbigKit(const std::vector<uint8_t> &jbig, int *w, int *h) {
  const std::string dir = rwtest::ProcessTempDir();
  // The process id in the name keeps test processes that share the temp folder at the same time
  // from overwriting each other's files.
  const std::string in = dir + "raster_jbig_" + std::to_string(getpid()) + ".jbg";
  const std::string out = in + ".pbm";
  test_images::WriteFileBytes(in, jbig);
  // Both paths are single-quoted for the shell and the tool's error output is dropped. A non-zero
  // exit status yields nullopt.
  const std::string command = "jbgtopbm85 '" + in + "' '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream pbm(out, std::ios::binary);
  std::string magic;
  // A binary PBM header is the magic, width and height as text. The single get() consumes the one
  // whitespace byte after the height, so the stream is left at the first raster byte.
  pbm >> magic >> *w >> *h;
  pbm.get();
  // The rest of the file is the raster: (width + 7) / 8 bytes per row, with the leftmost dot in
  // the top bit.
  std::vector<uint8_t> bits((std::istreambuf_iterator<char>(pbm)), std::istreambuf_iterator<char>());
  std::remove(in.c_str());
  std::remove(out.c_str());
  if (magic != "P4") return std::nullopt;
  return bits;
}

TEST(RasterJbig, JbigKitDecodesOurData) {
  if (std::system("command -v jbgtopbm85 >/dev/null 2>&1") != 0) GTEST_SKIP() << "jbgtopbm85 (jbigkit-bin) missing";
  std::mt19937 rng(11);
  std::vector<uint8_t> grey(203 * 300);
  // The % binds tighter than the ^, so each value is the diagonal ramp (x + y) mod 256 with its
  // low four bits flipped by seeded noise. For x = y = 0 and noise 5, the value is 5.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 203; ++x) grey[size_t(y) * 203 + x] = uint8_t((x + y) % 256 ^ (rng() % 16));

  // Whole pictures, as JX_Image_ codes them.
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    const auto jbig = Compress(grey, 203, 300, 203, 3, method);
    std::vector<uint32_t> ours(203 * 300);
    int w = 0, h = 0;
    ASSERT_EQ(JX_Image_DecodeRGBAImageFromJBIGData(jbig.data(), int(jbig.size()), 0, 1, ours.data(), &w, &h), 1);
    // This overwrites w and h from the PBM header, so the checks below test JBIG-KIT's reading of
    // the size, not ours.
    const auto theirs = DecodeWithJbigKit(jbig, &w, &h);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(w, 203);
    ASSERT_EQ(h, 300);
    ASSERT_EQ(theirs->size(), 26u * 300);
    // With 0 and 1 as the decode colours, each of our pixels is the dot's bit. Dot x is bit 7 - x
    // mod 8 of byte x / 8, so x = 10 is bit 5 of byte 1.
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 203; ++x)
        ASSERT_EQ(((*theirs)[size_t(y) * 26 + x / 8] >> (7 - x % 8)) & 1, ours[size_t(y) * 203 + x]) << x << "," << y;
  }

  // Each block of the JBIG raster commands.
  BitImage image;
  // 208 dots fill exactly 26 bytes per row, so every bit of the random raster is a dot and whole
  // rows can be compared as bytes.
  image.width = 26 * 8;
  image.bytesPerRow = 26;
  image.height = 300;
  for (int i = 0; i < 26 * 300; ++i) image.bits.push_back(uint8_t(rng() & rng()));
  const BitImage original = image;
  const auto blocks = BuildJbigBlocks(image);
  ASSERT_TRUE(blocks);
  size_t at = 0, row = 0;
  // As read here, each block keeps a little-endian count n at offsets 3 and 4 and its row count at
  // offset 7. Its JBIG data runs from offset 8 to offset 5 + n, and the next block starts at 5 +
  // n. So n = 100 means 97 bytes of JBIG data, with the next block 105 bytes on, and the blocks
  // must cover all 300 rows in order.
  while (at < blocks->size()) {
    const size_t n = (*blocks)[at + 3] | (*blocks)[at + 4] << 8;
    const int rows = (*blocks)[at + 7];
    int w = 0, h = 0;
    const auto theirs = DecodeWithJbigKit({blocks->begin() + long(at + 8), blocks->begin() + long(at + 5 + n)}, &w, &h);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(w, 208);
    EXPECT_EQ(h, rows);
    EXPECT_EQ(*theirs, std::vector<uint8_t>(original.bits.begin() + long(row * 26),
                                            original.bits.begin() + long((row + rows) * 26)));
    row += size_t(rows);
    at += 5 + n;
  }
  EXPECT_EQ(row, 300u);
}

}  // namespace
}  // namespace rw
