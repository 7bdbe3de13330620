// Label pictures and the QR code printed as a raster image.
#include <climits>
#include <cstring>

#include "imaging/symbol_readers.h"
#include "printer/receipt_test_support.h"

using namespace rw::test;

namespace {

// Checks label pictures byte for byte and through a JBIG round trip. It also prints a QR code as
// receipt raster blocks, turns them back into a picture and reads that with zbarimg. Sent copies
// what a memory handle has collected, HalfBlack gives a 20 x 2 test picture, and
// RasterBlocksToPicture rebuilds pixels from the raster blocks. The refusal tests require that bad
// arguments send nothing.
std::vector<uint8_t> Sent(const MemoryHandle &h) {
  const unsigned char *p = JX_Port_GetMemoryBufferDataPointer(h.get());
  return {p, p + h.Length()};
}

// A 20 x 2 grey picture: left half black, right half white.
std::vector<uint8_t> HalfBlack() {
  // 0xFF is white; the first 10 bytes of each 20-byte row are then set to 0x00, black.
  std::vector<uint8_t> grey(40, 0xFF);
  for (int y = 0; y < 2; ++y) std::memset(&grey[y * 20], 0x00, 10);
  return grey;
}

TEST(LabelImages, UncompressedPictureIsSentInWholeBytesPerRow) {
  MemoryHandle mem;
  auto grey = HalfBlack();
  // Ten black pixels fill the 8 bits of FF and the two high bits of C0. The four bits that pad the
  // row from 20 to 24 stay 0.
  ASSERT_EQ(JX_Label_DrawImageFromPixels(mem.get(), 5, 6, grey.data(), 40, 20, 2, 20, 3, 1, 0), 1);
  // w = 24 (3 bytes per row), h = 2, then the rows with the padding cleared.
  EXPECT_EQ(mem.Hex(), "1A 21 01 05 00 06 00 18 00 02 00 00 00 FF C0 00 FF C0 00");
}

TEST(LabelImages, JbigPictureDecodesBackToTheSameRows) {
  MemoryHandle mem;
  auto grey = HalfBlack();
  ASSERT_EQ(JX_Label_DrawImageFromPixels(mem.get(), 0, 0, grey.data(), 40, 20, 2, 20, 3, 1, 2), 1);
  std::vector<uint8_t> sent = Sent(mem);
  ASSERT_GT(sent.size(), 15u);
  EXPECT_EQ(HexOf(sent.data(), 11), "1A 21 FF 00 00 00 00 18 00 02 00");
  // The 32-bit length after the 11 header bytes is little-endian. The top byte is widened to
  // uint32_t before the shift by 24, so it cannot reach an int's sign bit.
  uint32_t length = sent[11] | sent[12] << 8 | sent[13] << 16 | uint32_t(sent[14]) << 24;
  // The 15 bytes of header and length are followed by exactly length bytes of JBIG data.
  ASSERT_EQ(length, sent.size() - 15);
  int w = 0, h = 0;
  ASSERT_EQ(JX_Image_DecodeImageSizeFromJBIGData(sent.data() + 15, int(length), &w, &h), 1);
  // The 20-pixel rows come back padded to 24, as in the uncompressed command.
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 2);
}

TEST(LabelImages, UnsupportedCompressionAndBadPicturesSendNothing) {
  auto grey = HalfBlack();
  ExpectRefused({
      {"compression 1",
       [&](JX_HANDLE h) { return JX_Label_DrawImageFromPixels(h, 0, 0, grey.data(), 40, 20, 2, 20, 3, 1, 1); }, {}},
      {"compression 1, file", [](JX_HANDLE h) { return JX_Label_DrawImageFromFile(h, 0, 0, 8, 8, "x.png", 0, 1); },
       {}},
      {"short buffer",
       [&](JX_HANDLE h) { return JX_Label_DrawImageFromPixels(h, 0, 0, grey.data(), 39, 20, 2, 20, 3, 1, 0); }, {}},
      {"not an image",
       [](JX_HANDLE h) { return JX_Label_DrawImageFromData(h, 0, 0, 8, 8, (const uint8_t *)"hello", 5, 0, 0); }, {}},
      {"null path", [](JX_HANDLE h) { return JX_Label_DrawImageFromFile(h, 0, 0, 8, 8, nullptr, 0, 0); }, {}},
  });
}

// Turns the GS v 0 blocks of a receipt raster print back into one picture.
symtest::Grey RasterBlocksToPicture(const std::vector<uint8_t> &s) {
  symtest::Grey g;
  size_t at = 0;
  // Stops at the first bytes that are not a whole 1D 76 30 header, so trailing commands are
  // ignored.
  while (at + 8 <= s.size() && s[at] == 0x1D && s[at + 1] == 0x76 && s[at + 2] == 0x30) {
    // Bytes per row and row count are 16-bit little-endian at offsets 4 and 6. Each block sets
    // width again, so the blocks are taken to share one width.
    int bytes = s[at + 4] | s[at + 5] << 8, rows = s[at + 6] | s[at + 7] << 8;
    g.width = bytes * 8;
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < g.width; ++x)
        g.pixels.push_back((s[at + 8 + size_t(r) * bytes + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255);
    g.height += rows;
    at += 8 + size_t(bytes) * rows;
  }
  return g;
}

TEST(QrAsImage, PrintedBlocksDecodeToTheText) {
  SKIP_WITHOUT("zbarimg");
  MemoryHandle mem(1 << 20);
  ASSERT_EQ(JX_Pos_PrintQRCodeUseImageCmd(mem.get(), "rollwise QR", 0, 4, 2, 0), 1);
  symtest::Grey g = RasterBlocksToPicture(Sent(mem));
  ASSERT_GT(g.height, 0);
  g = symtest::FromGreyBytes(g.pixels.data(), g.width, g.height, 16);
  EXPECT_EQ(symtest::ZbarRead(g), "rollwise QR\n");
}

TEST(QrAsImage, ArgumentsAreClampedAsDocumented) {
  auto printed = [](int version, int size, int level) {
    MemoryHandle mem(1 << 20);
    EXPECT_EQ(JX_Pos_PrintQRCodeUseImageCmd(mem.get(), "ABC", version, size, level, 1), 1);
    return mem.Hex();
  };
  EXPECT_EQ(printed(0, 0, 1), printed(0, 1, 1));    // size 0 is size 1
  EXPECT_EQ(printed(0, 1, 0), printed(0, 1, 1));    // level 0 is L
  EXPECT_EQ(printed(0, 1, 9), printed(0, 1, 4));    // level 9 is H
  EXPECT_EQ(printed(0, 1, INT_MIN), printed(0, 1, 1));
  EXPECT_EQ(printed(0, 1, INT_MAX), printed(0, 1, 4));
  EXPECT_EQ(printed(-3, 1, 1), printed(0, 1, 1));   // negative version lets the encoder choose
  // Shows that level does change the output, so the equalities above cannot come from a level that
  // is ignored.
  EXPECT_NE(printed(0, 1, 1), printed(0, 1, 4));
  MemoryHandle mem;
  // Each refused call must send nothing, which the zero length after all three confirms.
  EXPECT_EQ(JX_Pos_PrintQRCodeUseImageCmd(mem.get(), nullptr, 0, 1, 1, 0), 0);
  EXPECT_EQ(JX_Pos_PrintQRCodeUseImageCmd(mem.get(), "ABC", 0, 1 << 20, 1, 0), 0);  // far past the pixel limit
  EXPECT_EQ(JX_Pos_PrintQRCodeUseImageCmd(mem.get(), "ABC", 0, 1, 1, 7), 0);        // unknown compression
  EXPECT_EQ(mem.Length(), 0);
}

}  // namespace
