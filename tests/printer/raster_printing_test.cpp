// JX_Pos_PrintRasterImage*: what reaches the port for each source and
// compression, and that nothing does when a call fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/jbig_codec.h"
#include "imaging/raster_test_images.h"
#include "rollwise.h"
#include "tests/support/temp_folder.h"

namespace rw {
namespace {

// Every test gets a fresh memory-buffer port of 1 << 22 = 4194304 bytes, closed again in TearDown,
// so nothing one test writes is seen by another.
class RasterPrinting : public ::testing::Test {
 protected:
  void SetUp() override { handle_ = JX_Port_OpenMemoryBuffer(1 << 22); }
  void TearDown() override { JX_Port_Close(handle_); }

  // Copies whatever the port holds and then empties it, so each call returns only what was written
  // since the previous call; the tests rely on this to check one print call at a time and to show
  // that a failed call left nothing.
  std::vector<uint8_t> Sent() {
    const unsigned char *p = JX_Port_GetMemoryBufferDataPointer(handle_);
    const int n = JX_Port_GetMemoryBufferDataLength(handle_);
    std::vector<uint8_t> out(p, p + n);
    JX_Port_ClearMemoryBufferData(handle_);
    return out;
  }

  JX_HANDLE handle_ = nullptr;
};

// Rows of the GS v 0 blocks in a stream: (bytes per row, rows) per block.
std::vector<std::pair<int, int>> RasterBlocksOf(const std::vector<uint8_t> &out) {
  std::vector<std::pair<int, int>> blocks;
  // Walks the stream one block at a time; each header is 8 bytes, so a tail shorter than that is
  // never read.
  for (size_t at = 0; at + 8 <= out.size();) {
    // A block must open with 1D 76 30 00; anything else fails the test and stops the walk, so
    // bitmap bytes are never misread as a header.
    if (out[at] != 0x1D || out[at + 1] != 0x76 || out[at + 2] != 0x30 || out[at + 3] != 0) {
      ADD_FAILURE() << "no GS v 0 at " << at;
      break;
    }
    // Bytes per row and row count are both 16-bit little-endian, so 19 00 18 00 reads as 25 bytes
    // by 24 rows.
    const int B = out[at + 4] | out[at + 5] << 8, rows = out[at + 6] | out[at + 7] << 8;
    blocks.emplace_back(B, rows);
    // Skips the header and the B * rows bitmap bytes: a 25 x 24 block moves on by 8 + 600 = 608.
    at += 8 + size_t(B) * rows;
  }
  return blocks;
}

// Alternating 4 x 4 squares with black at the origin: (0, 0) gives 0x000000 and (4, 0) gives
// 0xFFFFFF.
uint32_t Checker(int x, int y) { return (x / 4 + y / 4) % 2 ? 0xFFFFFF : 0x000000; }

// A zero width or height is taken from the 100 x 50 source's proportions. A width of 200 gives 100
// rows of 25 bytes, sent in 24-row blocks as 24 * 4 + 4. The native size gives 100 / 8 rounded up
// = 13 bytes per row over 24 + 24 + 2 rows. A height of 24 gives 48 dots, or 6 bytes.
TEST_F(RasterPrinting, EncodedPicturesAreSizedFromTheRequest) {
  const auto bmp = test_images::MakeBmp24(100, 50, Checker);
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> blocks;
  } cases[] = {
      {200, 0, {{25, 24}, {25, 24}, {25, 24}, {25, 24}, {25, 4}}},  // 200 x 100
      {0, 0, {{13, 24}, {13, 24}, {13, 2}}},                         // 100 x 50
      {0, 24, {{6, 24}}},                                            // 48 x 24
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    // The last two arguments are the binarization and compression choices, as the failure cases
    // below show; 0, 0 sends plain GS v 0 blocks.
    EXPECT_EQ(JX_Pos_PrintRasterImageFromData(handle_, c.w, c.h, bmp.data(), int(bmp.size()), 0, 0), 1);
    EXPECT_EQ(RasterBlocksOf(Sent()), c.blocks);
  }
}

TEST_F(RasterPrinting, FilesPrintLikeTheSameBytesInMemory) {
  const auto bmp = test_images::MakeBmp24(30, 17, Checker);
  const std::string path = rwtest::ProcessTempDir() + "raster_printing_picture.bmp";
  test_images::WriteFileBytes(path, bmp);
  // For each compression, the file path and the in-memory path must produce the same bytes.
  for (int compression : {0, 1, 2}) {
    SCOPED_TRACE(compression);
    // ASSERT here, because comparing against the file's output means nothing if the in-memory call
    // failed.
    ASSERT_EQ(JX_Pos_PrintRasterImageFromData(handle_, 45, 0, bmp.data(), int(bmp.size()), 2, compression), 1);
    const auto fromData = Sent();
    ASSERT_EQ(JX_Pos_PrintRasterImageFromFile(handle_, 45, 0, path.c_str(), 2, compression), 1);
    EXPECT_EQ(Sent(), fromData);
    // Rules out the two paths agreeing only because both sent nothing.
    EXPECT_FALSE(fromData.empty());
  }
  // A missing file, a directory and a null path must each return 0.
  EXPECT_EQ(JX_Pos_PrintRasterImageFromFile(handle_, 0, 0, (path + ".missing").c_str(), 0, 0), 0);
  EXPECT_EQ(JX_Pos_PrintRasterImageFromFile(handle_, 0, 0, rwtest::ProcessTempDir().c_str(), 0, 0), 0);
  EXPECT_EQ(JX_Pos_PrintRasterImageFromFile(handle_, 0, 0, nullptr, 0, 0), 0);
  // The Sent calls in the loop cleared the earlier output, so an empty buffer here shows that the
  // three failing calls wrote nothing.
  EXPECT_TRUE(Sent().empty());
}

// Two equal grey pixels: width 2, one row, stride 2, and format 3 as in the other grey tests. Each
// method turns them into a different byte, whose top two bits are the two dots.
TEST_F(RasterPrinting, TwoGreyDotsInEveryMethodAndCompression) {
  const std::vector<uint8_t> grey = {120, 120};
  // Indexed by method: 0x40 sets only the second dot, 0x00 neither dot, and 0x80 only the first.
  const uint8_t byMethod[3] = {0x40, 0x00, 0x80};
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    const uint8_t b = byMethod[method];
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, grey.data(), 2, 2, 1, 2, 3, method, 0), 1);
    // Uncompressed output is a GS v 0 block one byte wide and one row high that holds that byte.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x1D, 0x76, 0x30, 0x00, 1, 0, 1, 0, b}));
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, grey.data(), 2, 2, 1, 2, 3, method, 1), 1);
    // Compression 1 sends a 1F 28 50 command whose little-endian length of 2 covers the two bytes
    // after it, 00 and the dot byte.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x1F, 0x28, 0x50, 2, 0, 0, b}));
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, grey.data(), 2, 2, 1, 2, 3, method, 2), 1);
    const auto jbig = Sent();
    // At least 29 bytes must be present before the header slice and the decode below.
    ASSERT_GT(jbig.size(), 28u);
    // The length byte counts everything after the first five bytes, and its high byte of 0 keeps
    // the stream under 261 bytes; the JBIG data starts at byte 8.
    EXPECT_EQ(std::vector<uint8_t>(jbig.begin(), jbig.begin() + 8),
              (std::vector<uint8_t>{0x1F, 0x28, 0x4A, uint8_t(jbig.size() - 5), 0, 8, 0, 1}));
    const auto decoded = DecodeJbig(std::vector<uint8_t>(jbig.begin() + 8, jbig.end()), true);
    ASSERT_TRUE(decoded);
    // Decoded, the stream must give back the same single byte as the uncompressed form.
    EXPECT_EQ(decoded->bits, std::vector<uint8_t>{b});
  }
}

TEST_F(RasterPrinting, PaddingBitsAreSentAsWhite) {
  // Ten dots wide, every bit black, the six padding bits too.
  const std::vector<uint8_t> bits(2 * 3, 0xFF);
  // A row of 10 dots needs 2 bytes, so the stride is 2 and the pixel size is 2 * 3 = 6.
  ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, bits.data(), 6, 10, 3, 2, 1, 0, 0), 1);
  // The second byte of every row goes out as 0xC0: dots 9 and 10 are kept and the six padding bits
  // are cleared.
  EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x1D, 0x76, 0x30, 0x00, 2, 0, 3, 0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0}));
}

TEST_F(RasterPrinting, ThirtyRowsMakeTwoBlocks) {
  const std::vector<uint8_t> grey(16 * 30, 0);
  // A width of 16 dots makes 2 bytes per row, and 30 rows exceed one 24-row block, so they split
  // as 24 + 6.
  ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, grey.data(), int(grey.size()), 16, 30, 16, 3, 0, 0), 1);
  const auto out = Sent();
  // 60 bitmap bytes plus two 8-byte headers make 76.
  EXPECT_EQ(out.size(), 30u * 2 + 16);
  EXPECT_EQ(RasterBlocksOf(out), (std::vector<std::pair<int, int>>{{2, 24}, {2, 6}}));
}

// The calls run while the array is built, all before the loop, so the single Sent check at the end
// covers every case.
TEST_F(RasterPrinting, FailuresSendNothing) {
  const auto bmp = test_images::MakeBmp24(8, 8, Checker);
  auto huge = bmp;
  // Offsets 18 and 22 hold the little-endian width and height of the BMP info header. A0 86 01 is
  // 0x0186A0, and bytes 21 and 25 stay 0 from the 8 x 8 source.
  huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;  // 100000 x 100000
  huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;
  // Scaling this 100 x 1 source to a width of 50 gives a height of 1 * 50 / 100, which the case
  // below names as 0.
  const auto wide = test_images::MakeBmp24(100, 1, Checker);
  // 4 x 4 pixels of 4 bytes each make stride 16 and size 64; the short case passes 63, one byte
  // under stride * height.
  const std::vector<uint8_t> rgba(4 * 4 * 4, 0);
  const int bmpSize = int(bmp.size());
  struct Case {
    const char *what;
    int result;
  } cases[] = {
      {"compression 3", JX_Pos_PrintRasterImageFromData(handle_, 0, 0, bmp.data(), bmpSize, 0, 3)},
      {"compression -1", JX_Pos_PrintRasterImageFromPixels(handle_, rgba.data(), 64, 4, 4, 16, 7, 0, -1)},
      {"binarization 3", JX_Pos_PrintRasterImageFromData(handle_, 0, 0, bmp.data(), bmpSize, 3, 0)},
      {"format 10", JX_Pos_PrintRasterImageFromPixels(handle_, rgba.data(), 64, 4, 4, 16, 10, 0, 0)},
      {"pixels_size short", JX_Pos_PrintRasterImageFromPixels(handle_, rgba.data(), 63, 4, 4, 16, 7, 0, 0)},
      {"pixels_size negative", JX_Pos_PrintRasterImageFromPixels(handle_, rgba.data(), -1, 4, 4, 16, 7, 0, 0)},
      {"null pixels", JX_Pos_PrintRasterImageFromPixels(handle_, nullptr, 64, 4, 4, 16, 7, 0, 0)},
      {"null data", JX_Pos_PrintRasterImageFromData(handle_, 0, 0, nullptr, 100, 0, 0)},
      {"data size 0", JX_Pos_PrintRasterImageFromData(handle_, 0, 0, bmp.data(), 0, 0, 0)},
      {"data cut", JX_Pos_PrintRasterImageFromData(handle_, 0, 0, bmp.data(), 40, 0, 0)},
      {"header claims 100000 x 100000", JX_Pos_PrintRasterImageFromData(handle_, 0, 0, huge.data(), bmpSize, 0, 0)},
      {"height works out to 0", JX_Pos_PrintRasterImageFromData(handle_, 50, 0, wide.data(), int(wide.size()), 0, 0)},
      {"oversized request", JX_Pos_PrintRasterImageFromData(handle_, 100000, 100000, bmp.data(), bmpSize, 0, 0)},
      {"null handle", JX_Pos_PrintRasterImageFromData(nullptr, 0, 0, bmp.data(), bmpSize, 0, 0)},
      {"stale handle", JX_Pos_PrintRasterImageFromData(reinterpret_cast<JX_HANDLE>(0x1234), 0, 0, bmp.data(), bmpSize,
                                                       0, 0)},
  };
  // The label goes out with any nonzero result, so the failing case is named.
  for (const Case &c : cases) EXPECT_EQ(c.result, 0) << c.what;
  EXPECT_TRUE(Sent().empty());
}

// Reads the named file from the raster folder under the test data directory.
std::vector<uint8_t> Fixture(const char *name) {
  return test_images::ReadFileBytes(std::string(ROLLWISE_TEST_DATA) + "/raster/" + name);
}

// Works on its own copy, so the caller's bytes are untouched; keep must be at or under the size,
// or resize pads with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// The string's bytes without a terminating zero, used for the PNM headers built as text.
std::vector<uint8_t> Text(const std::string &s) { return {s.begin(), s.end()}; }

// An 8-bit bitmap of w x h whose palette has `colours` entries, every pixel
// index `index`, and whose last row lacks `missing` bytes.
std::vector<uint8_t> PaletteBmp(int w, int h, int colours, uint8_t index, size_t missing) {
  // Rows are padded to a multiple of 4, and pixels start after the 54 header bytes and the
  // palette: w = 3 gives a stride of 4, 2 colours give an offset of 62, and 256 colours give 1078.
  const size_t stride = (size_t(w) + 3) / 4 * 4, offset = 54 + 4 * size_t(colours);
  std::vector<uint8_t> out;
  test_images::PutLe(out, 'B' | 'M' << 8, 2);
  // The file size field states the full size even when bytes are cut off below.
  test_images::PutLe(out, offset + stride * h, 4);
  test_images::PutLe(out, 0, 4);
  test_images::PutLe(out, offset, 4);
  // The info header size of 40, then the width and height.
  for (uint64_t v : {40, w, h}) test_images::PutLe(out, v, 4);
  test_images::PutLe(out, 1, 2);
  test_images::PutLe(out, 8, 2);
  // The six remaining info header fields, from compression through important colours, are all
  // zero.
  for (int i = 0; i < 6; ++i) test_images::PutLe(out, 0, 4);
  // Palette entries alternate black and white.
  for (int i = 0; i < colours; ++i) test_images::PutLe(out, 0x00FFFFFFu * (i % 2), 4);
  // Fills the whole pixel area with index, then drops the last missing bytes: PaletteBmp(3, 2, 2,
  // 200, 1) is 62 + 8 - 1 = 69 bytes, and index 200 lies far past its two palette entries.
  out.resize(offset + stride * h - missing, index);
  return out;
}

// The fixture JPEG with a restart interval of one block, which its scan has
// no restart marker for.
std::vector<uint8_t> JpegWithoutItsRestartMarkers() {
  auto jpeg = Fixture("halves.jpg");
  // Starts right after the two SOI bytes. Each segment's big-endian length counts its own two
  // bytes but not the marker, so the walk steps by 2 + length and stops at the start-of-scan
  // marker FF DA.
  size_t sos = 2;
  while (sos + 4 < jpeg.size() && jpeg[sos + 1] != 0xDA) sos += 2 + (jpeg[sos + 2] << 8 | jpeg[sos + 3]);
  // A DRI segment with length 4 and a restart interval of 1.
  const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
  // It is inserted just before the scan, so the scan data, which has no RST markers, no longer
  // matches what the header declares.
  jpeg.insert(jpeg.begin() + long(sos), std::begin(dri), std::end(dri));
  return jpeg;
}

// The fixture GIF with its LZW data cut to the first `keep` bytes of its one
// sub-block, the chain and the file still ended properly.
std::vector<uint8_t> GifWithShortImageData(uint8_t keep) {
  auto gif = Fixture("halves.gif");
  // The fixture ends with the length byte 0x13, its 19 data bytes, the 00 terminator and the 3B
  // trailer: 1 + 19 + 1 + 1 = 22.
  const size_t block = gif.size() - 22;  // length byte of the 19-byte sub-block
  std::vector<uint8_t> out(gif.begin(), gif.begin() + long(block));
  out.push_back(keep);
  // Copies the first keep data bytes that follow the original length byte.
  out.insert(out.end(), gif.begin() + long(block) + 1, gif.begin() + long(block) + 1 + keep);
  out.push_back(0x00);
  out.push_back(0x3B);
  return out;
}

// Pictures that end before the pixels their headers declare: the decoder
// would fill the gap with zeros or with whatever the heap held, so nothing
// is printed from them, by any of the encoded-picture functions.
TEST_F(RasterPrinting, PicturesShortOfTheirPixelsAreRefused) {
  // Checks the layout that GifWithShortImageData counts on, so a changed fixture fails here rather
  // than as a confusing case below.
  ASSERT_EQ(Fixture("halves.gif")[Fixture("halves.gif").size() - 22], 0x13) << "fixture layout changed";
  // The first 54 bytes of a 2 x 2 24-bit BMP; byte 28, the bit count, becomes 32.
  auto bmp32 = Cut(test_images::MakeBmp24(2, 2, Checker), 54);  // 24-bit header, then 32-bit rows by hand
  bmp32[28] = 32;
  // Three 4-byte pixels, where 2 x 2 at 32 bits needs four, or 16 bytes.
  for (uint32_t px : {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}) test_images::PutLe(bmp32, px, 4);
  test_images::BmpRecipe grey;
  grey.width = grey.height = 64;
  grey.bitCount = 8;
  // 256 palette entries take 1024 bytes, so Cut(bmp8, 54 + 1024) keeps the header and the palette
  // but no pixel row.
  grey.palette.assign(256, 0x808080);
  grey.pixels.assign(64 * 64, 7);
  const auto bmp8 = test_images::MakeBmp(grey);

  struct Case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"PNM header without pixels", Text("P5\n64 64\n255\n")},
      {"PNM colour, one sample short", Text("P6\n4 4\n255\n" + std::string(47, '\x40'))},
      {"PNM 16-bit samples given as bytes", Text("P5\n4 4\n65535\n" + std::string(16, '\x40'))},
      {"JPEG frame header and end only",
       {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x40, 0x00, 0x40, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9}},
      {"JPEG cut before its end", Cut(Fixture("halves.jpg"), Fixture("halves.jpg").size() - 2)},
      {"JPEG restart interval without markers", JpegWithoutItsRestartMarkers()},
      {"GIF cut inside its image data", Cut(Fixture("halves.gif"), Fixture("halves.gif").size() - 12)},
      {"GIF image data ending short", GifWithShortImageData(6)},
      {"PNG cut inside its image data", Cut(Fixture("halves.png"), 0x30)},
      {"BMP 8-bit without pixel rows", Cut(bmp8, 54 + 1024)},
      {"BMP 32-bit one row short", bmp32},
      {"BMP palette shorter than its indices", PaletteBmp(3, 2, 2, 200, 1)},
  };
  // One temp file is rewritten for each case, so the file functions read exactly the bytes the
  // data functions get.
  const std::string path = rwtest::ProcessTempDir() + "raster_printing_short.img";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t *d = c.data.data();
    const int n = int(c.data.size());
    test_images::WriteFileBytes(path, c.data);
    const char *file = path.c_str();
    EXPECT_EQ(JX_Pos_PrintRasterImageFromData(handle_, 0, 0, d, n, 0, 0), 0);
    EXPECT_EQ(JX_Pos_PrintRasterImageFromFile(handle_, 0, 0, file, 0, 0), 0);
    EXPECT_EQ(JX_Page_DrawRasterImageFromData(handle_, 0, 0, 0, 0, d, n, 0), 0);
    EXPECT_EQ(JX_Page_DrawRasterImageFromFile(handle_, 0, 0, 0, 0, file, 0), 0);
    EXPECT_EQ(JX_Label_DrawImageFromData(handle_, 0, 0, 0, 0, d, n, 0, 0), 0);
    EXPECT_EQ(JX_Label_DrawImageFromFile(handle_, 0, 0, 0, 0, file, 0, 0), 0);
    // None of the six calls, for data or file, may have written anything.
    EXPECT_TRUE(Sent().empty());
  }
  // The same shapes whole still print.
  const auto whole = {Text("P5\n4 4\n255\n" + std::string(16, '\x40')), Fixture("halves.jpg"),
                      Fixture("halves.gif"), PaletteBmp(3, 2, 256, 200, 1)};
  // The last picture still lacks one byte, but a 3-wide 8-bit row carries one padding byte, so
  // only padding is missing. With 256 entries, index 200 is inside the palette, unlike the refused
  // two-entry case.
  for (const auto &data : whole) {
    EXPECT_EQ(JX_Pos_PrintRasterImageFromData(handle_, 0, 0, data.data(), int(data.size()), 0, 0), 1);
    EXPECT_FALSE(Sent().empty());
  }
}

TEST_F(RasterPrinting, ShortWriteIsAFailure) {
  // The commands take 8 + 8 bytes: one byte short of room.
  JX_HANDLE tiny = JX_Port_OpenMemoryBuffer(15);
  // An 8 x 8 grey picture makes a GS v 0 block one byte wide: 8 header bytes plus 8 rows is 16.
  const std::vector<uint8_t> grey(8 * 8, 0);
  EXPECT_EQ(JX_Pos_PrintRasterImageFromPixels(tiny, grey.data(), 64, 8, 8, 8, 3, 0, 0), 0);
  // The refused command leaves nothing in the buffer, not even part of a command.
  EXPECT_EQ(JX_Port_GetMemoryBufferDataLength(tiny), 0);
  // This handle is not the fixture's, so the test closes it itself.
  JX_Port_Close(tiny);
}

}  // namespace
}  // namespace rw
