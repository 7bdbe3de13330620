// Raster command blocks: GS v 0, run-length rows, JBIG blocks and the page
// graphics pair.
#include <gtest/gtest.h>

#include <random>

#include "imaging/jbig_codec.h"
#include "imaging/raster_blocks.h"

namespace rw {
namespace {

// Fills bytesPerRow * height bytes from a Mersenne Twister seeded with seed, so the same arguments
// always give the same image; bytes whose index is a multiple of 3 keep all eight bits, the others
// only their top four.
BitImage Pattern(int bytesPerRow, int height, unsigned seed = 1) {
  BitImage image;
  image.width = bytesPerRow * 8;
  image.height = height;
  image.bytesPerRow = bytesPerRow;
  std::mt19937 rng(seed);
  for (int i = 0; i < bytesPerRow * height; ++i) image.bits.push_back(uint8_t(rng() & (i % 3 ? 0xF0 : 0xFF)));
  return image;
}

// Height is the byte count divided by bytesPerRow, rounded down, and it is taken before bits is
// moved out on the next line but one.
BitImage Rows(int bytesPerRow, std::vector<uint8_t> bits) {
  BitImage image;
  image.bytesPerRow = bytesPerRow;
  image.width = bytesPerRow * 8;
  image.height = int(bits.size()) / bytesPerRow;
  image.bits = std::move(bits);
  return image;
}

// Copies n bytes starting at from, with no bounds check: from + n must not pass v.size().
std::vector<uint8_t> Slice(const std::vector<uint8_t> &v, size_t from, size_t n) {
  return {v.begin() + long(from), v.begin() + long(from + n)};
}

// Little-endian 16-bit value from v[at] and v[at + 1].
uint32_t Le16(const std::vector<uint8_t> &v, size_t at) { return v[at] | v[at + 1] << 8; }

TEST(RasterBlocks, GsV0BlocksHold24Rows) {
  const BitImage image = Pattern(3, 30);
  const auto out = BuildRasterBlocks(image);
  ASSERT_TRUE(out);
  // 30 rows of 3 bytes, plus two 8-byte headers: one for a block of 24 rows and one for the
  // remaining 6.
  ASSERT_EQ(out->size(), 30u * 3 + 16);
  EXPECT_EQ(Slice(*out, 0, 8), (std::vector<uint8_t>{0x1D, 0x76, 0x30, 0x00, 3, 0, 24, 0}));
  EXPECT_EQ(Slice(*out, 8, 72), Slice(image.bits, 0, 72));
  EXPECT_EQ(Slice(*out, 80, 8), (std::vector<uint8_t>{0x1D, 0x76, 0x30, 0x00, 3, 0, 6, 0}));
  // The second block holds rows 24 to 29, which start 24 * 3 = 72 bytes into the image.
  EXPECT_EQ(Slice(*out, 88, 18), Slice(image.bits, 72, 18));
}

TEST(RasterBlocks, RunLengthRows) {
  std::vector<uint8_t> mixed(40, 0x00);
  mixed[10] = 0xFF;  // three runs: 6 pair bytes
  // Pairs are (value, count): 10 zeros, one 0xFF, 29 zeros, 40 bytes in all; n = 7 counts the m
  // byte plus the six pair bytes.
  std::vector<uint8_t> mixedOut = {0x1F, 0x28, 0x50, 7, 0, 6, 0x00, 10, 0xFF, 1, 0x00, 29};
  std::vector<uint8_t> long300(300, 0x11);
  // The expected command is the 300 row bytes sent raw, after a 6-byte header copied over the
  // first six.
  std::vector<uint8_t> long300Out(6 + 300, 0x11);
  const uint8_t rawHeader[6] = {0x1F, 0x28, 0x50, 0x2D, 0x01, 0};  // n = 301, m = 0
  std::copy(rawHeader, rawHeader + 6, long300Out.begin());
  std::vector<uint8_t> zeros72(72, 0);
  struct Case {
    const char *what;
    int B;
    std::vector<uint8_t> row, command;
  } cases[] = {
      {"72 equal bytes", 72, zeros72, {0x1F, 0x28, 0x50, 0x03, 0x00, 0x02, 0x00, 0x48}},
      {"every byte differs", 4, {1, 2, 1, 2}, {0x1F, 0x28, 0x50, 0x05, 0x00, 0x00, 1, 2, 1, 2}},
      {"two equal bytes: pairs no shorter", 2, {7, 7}, {0x1F, 0x28, 0x50, 0x03, 0x00, 0x00, 7, 7}},
      {"three runs", 40, mixed, mixedOut},
      {"a run over 255 bytes", 300, long300, long300Out},
  };
  for (const Case &c : cases) {
    const auto out = BuildRunLengthRows(Rows(c.B, c.row));
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(*out, c.command) << c.what;
  }
  // Rows follow one another, one command each.
  std::vector<uint8_t> two(144, 9);
  // The first row is 72 zeros; the second starts 1, 2, 1, 2 and ends with 68 nines.
  std::fill(two.begin(), two.begin() + 72, 0);
  two[72] = 1, two[73] = 2, two[74] = 1, two[75] = 2;
  const auto out = BuildRunLengthRows(Rows(72, two));
  ASSERT_TRUE(out);
  EXPECT_EQ(Slice(*out, 0, 8), (std::vector<uint8_t>{0x1F, 0x28, 0x50, 0x03, 0x00, 0x02, 0x00, 0x48}));
  // The second row's command starts right after the first one's 8 bytes: five pairs make 10 bytes,
  // so m = 10 and n = 11.
  EXPECT_EQ(Slice(*out, 8, 16),
            (std::vector<uint8_t>{0x1F, 0x28, 0x50, 0x0B, 0x00, 0x0A, 1, 1, 2, 1, 1, 1, 2, 1, 9, 68}));
}

// Walks the 1F 28 4A blocks of a buffer: (rows, JBIG data) of each.
std::vector<std::pair<int, std::vector<uint8_t>>> JbigBlocks(const std::vector<uint8_t> &out, int bytesPerRow) {
  // Each block is 1F 28 4A, n (16 bits), width in dots (16 bits), a rows byte, then n - 3 bytes of
  // JBIG data, so the next block starts 5 + n bytes on.
  std::vector<std::pair<int, std::vector<uint8_t>>> blocks;
  size_t at = 0;
  while (at < out.size()) {
    EXPECT_EQ(Slice(out, at, 3), (std::vector<uint8_t>{0x1F, 0x28, 0x4A}));
    const size_t n = Le16(out, at + 3);
    EXPECT_EQ(Le16(out, at + 5), uint32_t(bytesPerRow * 8));
    // An n below 3 leaves no room for the width and rows fields, and a block past the end would
    // make Slice read out of range, so the walk stops.
    if (n < 3 || at + 5 + n > out.size()) {
      ADD_FAILURE() << "block length " << n << " at " << at;
      break;
    }
    blocks.emplace_back(out[at + 7], Slice(out, at + 8, n - 3));
    at += 5 + n;
  }
  return blocks;
}

TEST(RasterBlocks, JbigBlocksHold255RowsEachCodedOnItsOwn) {
  BitImage image = Pattern(9, 300);
  // Expected slices come from this copy, taken before the call, so they do not depend on what the
  // call leaves in image.
  const BitImage original = image;
  const auto out = BuildJbigBlocks(image);
  ASSERT_TRUE(out);
  const auto blocks = JbigBlocks(*out, 9);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].first, 255);
  EXPECT_EQ(blocks[1].first, 45);
  EXPECT_EQ((*out)[7], 0xFF);
  // The second block's rows byte sits 7 bytes into that block, which starts after the first
  // block's 8 header bytes and its data: 0x2D is 45.
  EXPECT_EQ((*out)[8 + blocks[0].second.size() + 7], 0x2D);

  int row = 0;
  for (const auto &[rows, jbig] : blocks) {
    BitImage part = Rows(9, Slice(original.bits, size_t(row) * 9, size_t(rows) * 9));
    // Each block must equal its own rows compressed alone, so nothing carries over from the block
    // before.
    EXPECT_EQ(jbig, CompressBitImageToJbig(part).value()) << "block at row " << row;
    const auto decoded = DecodeJbig(jbig, true);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bits, part.bits);
    row += rows;
  }
}

TEST(RasterBlocks, JbigBlockTooLongForItsLengthFieldIsSplit) {
  // Noise does not compress: 255 rows of 2064 dots code to more than the
  // 16-bit length field can say.
  BitImage image;
  image.bytesPerRow = 258;
  image.width = 258 * 8;
  image.height = 255;
  std::mt19937 rng(3);
  for (int i = 0; i < 258 * 255; ++i) image.bits.push_back(uint8_t(rng()));
  BitImage whole = image;
  // The 3 counts the width and rows bytes that n also covers; 258 * 8 = 2064 dots.
  ASSERT_GT(CompressBitImageToJbig(whole)->size() + 3, 0xFFFFu);

  const BitImage original = image;
  const auto out = BuildJbigBlocks(image);
  ASSERT_TRUE(out);
  const auto blocks = JbigBlocks(*out, 258);
  ASSERT_GE(blocks.size(), 2u);
  std::vector<uint8_t> rebuilt;
  for (const auto &[rows, jbig] : blocks) {
    EXPECT_LE(jbig.size() + 3, 0xFFFFu);
    const auto decoded = DecodeJbig(jbig, true);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->height, rows);
    rebuilt.insert(rebuilt.end(), decoded->bits.begin(), decoded->bits.end());
  }
  // Decoded blocks laid end to end must give back every original row in order.
  EXPECT_EQ(rebuilt, original.bits);
}

TEST(RasterBlocks, PageGraphicsPairPadsToWholeBytesOfRows) {
  const BitImage image = Pattern(2, 10);
  const auto out = BuildPageGraphicsPair(image);
  ASSERT_TRUE(out);
  // A 17-byte header, 10 rows padded to 16 rows of 2 bytes, and a 9-byte closing command: 17 + 32
  // + 9 = 58.
  ASSERT_EQ(out->size(), 2u * 16 + 26);
  EXPECT_EQ(Slice(*out, 0, 17), (std::vector<uint8_t>{0x1D, 0x38, 0x4C, 42, 0, 0, 0, 0x30, 0x70, 0x30, 0x01, 0x01,
                                                       0x31, 16, 0, 16, 0}));
  EXPECT_EQ(Slice(*out, 17, 20), image.bits);
  // The 6 padding rows of 2 bytes are all zero.
  EXPECT_EQ(Slice(*out, 37, 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(Slice(*out, 49, 9), (std::vector<uint8_t>{0x1D, 0x38, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x30, 0x02}));
}

TEST(RasterBlocks, ImagesTheSizeFieldsCannotCarryAreRefused) {
  BitImage wide = Rows(8192, std::vector<uint8_t>(8192, 0));
  // 8192 bytes per row is 65536 dots, one more than a 16-bit width field holds; GS v 0 counts
  // width in bytes, so it still accepts the image.
  EXPECT_FALSE(BuildJbigBlocks(wide)) << "8 x 8192 dots overflow the block width";
  EXPECT_FALSE(BuildPageGraphicsPair(wide));
  EXPECT_TRUE(BuildRasterBlocks(wide));
  // A raw row of 65535 bytes would need n = 65536, one past the 16-bit field.
  EXPECT_FALSE(BuildRunLengthRows(Rows(65535, std::vector<uint8_t>(65535, 0))));
  // 65536 rows of one byte is one row more than a 16-bit height field holds.
  EXPECT_FALSE(BuildPageGraphicsPair(Rows(1, std::vector<uint8_t>(65536, 0)))) << "too many rows";
  BitImage empty;
  EXPECT_FALSE(BuildRasterBlocks(empty));
  EXPECT_FALSE(BuildRunLengthRows(empty));
  EXPECT_FALSE(BuildJbigBlocks(empty));
  BitImage any = Pattern(2, 2);
  EXPECT_FALSE(BuildReceiptRasterCommands(any, 3));
  EXPECT_FALSE(BuildReceiptRasterCommands(any, -1));
}

}  // namespace
}  // namespace rw
