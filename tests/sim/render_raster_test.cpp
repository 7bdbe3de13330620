// Raster images come back from the printed picture bit for bit, whichever
// of the block forms carries them.
#include "render_test_support.h"

namespace {

using namespace rendertest;

// ESC i; the stream tests expect it to end a receipt as a full cut, so each case here ends in one
// job with its picture.
const std::string kCut = Bytes({0x1B, 'i'});

// Splits the image into GS v 0 blocks of at most 24 rows. Each block holds the mode byte, the
// bytes per row and the row count as little-endian 16-bit values, then its rows. For example, 300
// rows become twelve blocks of 24 and one of 12.
std::string RasterBlocks(const Image &image, int mode = 0) {
  std::string out;
  for (int y = 0; y < image.rows; y += 24) {
    const int rows = std::min(24, image.rows - y);
    out += Bytes({0x1D, 'v', '0', mode}) + LE16(image.bytesPerRow) + LE16(rows) + image.Rows(y, rows);
  }
  return out;
}

// Sends one 1F 28 50 frame per row. The body starts with the byte count of its (value, run) pairs
// and then the pairs. If the pairs would not be shorter than the row, the body is a 0 byte
// followed by the raw row. For example, a 13-byte row of 0x00 becomes the pair (0x00, 13), so the
// body is {2, 0x00, 13} and the frame length is 3.
std::string RunLengthRows(const Image &image) {
  std::string out;
  for (int y = 0; y < image.rows; ++y) {
    const std::string row = image.Rows(y, 1);
    std::string pairs;
    for (size_t i = 0; i < row.size();) {
      size_t j = i;
      while (j < row.size() && row[j] == row[i] && j - i < 255) ++j;
      pairs += row[i];
      pairs += char(j - i);
      i = j;
    }
    // The pairs are shorter than a 13-byte row here, so their count fits in the leading byte.
    const std::string body = pairs.size() < row.size() ? char(pairs.size()) + pairs : std::string(1, '\0') + row;
    out += Bytes({0x1F, '(', 'P'}) + LE16(int(body.size())) + body;
  }
  return out;
}

// Codes stripes of at most 255 rows, because the row count travels in a single byte. The length
// field counts the data plus 3 bytes: the width in dots (bytes per row × 8) and the row-count
// byte. For example, 300 rows are sent as 255 rows and then 45.
std::string JbigBlocks(const Image &image) {
  std::string out;
  for (int y = 0; y < image.rows; y += 255) {
    const int rows = std::min(255, image.rows - y);
    const std::string data = Jbig(image, y, rows);
    out += Bytes({0x1F, '(', 'J'}) + LE16(int(data.size()) + 3) + LE16(image.bytesPerRow * 8) + char(rows) + data;
  }
  return out;
}

// The first check compares the image's region dot by dot. The second compares all black dots on
// the paper with the image's total times scale², so stray ink anywhere else fails the test even
// when the region matches.
void ExpectImageAt(const Picture &p, const Image &image, int x0, int y0, int scale = 1) {
  EXPECT_EQ(WrongDots(p, image, x0, y0, scale), 0) << "dots that differ from the image";
  EXPECT_EQ(p.Count(0, 0, p.width, p.height), BlackDots(image) * scale * scale) << "dots outside the image";
}

TEST(RenderRaster, EveryBlockFormPrintsTheImageBitExact) {
  const Image image = TestImage(13, 300);  // 104 dots: 300 rows span blocks of 24 and 255
  struct Case {
    const char *name;
    std::string stream;
  } cases[] = {
      {"GS v 0 blocks", RasterBlocks(image)},
      {"run-length rows", RunLengthRows(image)},
      {"JBIG blocks", JbigBlocks(image)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render(c.stream + kCut);
    ASSERT_EQ(run.jobs.size(), 1u);
    // Field stops at the first ',', '}' or ']', so an empty "skipped" list reads as "[" and a
    // non-empty one as "[{...".
    EXPECT_EQ(Field(run.jobs[0], "skipped"), "[") << run.jobs[0];
    const Picture p = run.PictureOf(0);
    // Nothing but the image may take paper height.
    EXPECT_EQ(p.height, image.rows);
    ExpectImageAt(p, image, 0, 0);
  }
}

TEST(RenderRaster, ImagesFollowAlignmentPositionAndScale) {
  // 9 bytes per row is 72 dots. Centred on 576 dots, it starts at (576 − 72) / 2 = 252. A fed text
  // line is 32 dots high, and raster mode 3 doubles each dot both ways.
  const Image image = TestImage(9, 24);  // one block: a position holds for one band
  struct Case {
    const char *name;
    std::string stream;
    int x, y, scale;
  } cases[] = {
      {"centred", Bytes({0x1B, 'a', 1}) + RasterBlocks(image), (576 - 72) / 2, 0, 1},
      {"at an absolute position", Bytes({0x1B, '$'}) + LE16(50) + RasterBlocks(image), 50, 0, 1},
      {"below a fed line", "\n" + RasterBlocks(image), 0, 32, 1},
      {"quadruple size", RasterBlocks(image, 3), 0, 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectImageAt(Render(c.stream + kCut).PictureOf(0), image, c.x, c.y, c.scale);
  }
}

TEST(RenderRaster, StoredGraphicsPrintBitExact) {
  const Image image = TestImage(6, 16);
  // Declares a stored graphic 48 dots wide (6 bytes × 8) and 16 rows high, followed by the image
  // bits.
  const std::string store = Bytes({0x30, 0x70, 0x30, 1, 1, 0x31}) + LE16(48) + LE16(16) + image.bits;
  // LE16(size) and LE16(0) together give GS 8 L its four-byte little-endian length. The second GS
  // 8 L, with length 2, asks for the stored graphic to print.
  const std::string stream = Bytes({0x1D, '8', 'L'}) + LE16(int(store.size())) + LE16(0) + store +
                             Bytes({0x1D, '8', 'L', 2, 0, 0, 0, 0x30, 0x02});
  ExpectImageAt(Render(stream + kCut).PictureOf(0), image, 0, 0);
  // The same store and print, sent through GS ( L, whose length takes two bytes.
  const std::string parenForm = Bytes({0x1D, '(', 'L'}) + LE16(int(store.size())) + store + Bytes({0x1D, '(', 'L', 2, 0, 0x30, 50});
  ExpectImageAt(Render(parenForm + kCut).PictureOf(0), image, 0, 0);
}

// ESC * 33 takes a column count of 2 (little-endian), then 3 bytes per column from top to bottom.
// The bytes FF 00 FF make rows 0–7 and 16–23 black and rows 8–15 white. The image and the H share
// one 32-dot line.
TEST(RenderRaster, ColumnBitImagesJoinTheLine) {
  // ESC * 33: 24-dot columns; one column of alternating bytes, then text.
  const Picture p = Render(Bytes({0x1B, '*', 33, 2, 0, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF}) + "H\n" + kCut).PictureOf(0);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 24; ++y) EXPECT_EQ(p.Black(x, y), y < 8 || y >= 16) << x << "," << y;
  EXPECT_GT(p.Count(2, 0, 14, 24), 20) << "the H follows the image on the same line";
  EXPECT_EQ(p.height, 32);
}

TEST(RenderRaster, BadBlocksAreReportedAndTheRestPrints) {
  const Image image = TestImage(4, 10);
  const std::string coded = Jbig(image, 0, 10);
  const std::string cut = coded.substr(0, 24);  // the header and a few bytes of the stripe
  // The width (32 = 4 bytes × 8), the row count and the length all match the cut data, so only the
  // coded data itself is short.
  const std::string jbig = Bytes({0x1F, '(', 'J'}) + LE16(int(cut.size()) + 3) + LE16(32) + char(10) + cut;
  struct Case {
    const char *name;
    std::string stream;
  } cases[] = {
      {"JBIG data cut short", jbig},
      {"JBIG block whose size disagrees", Bytes({0x1F, '(', 'J'}) + LE16(int(Jbig(image, 0, 10).size()) + 3) + LE16(64) +
                                              char(10) + Jbig(image, 0, 10)},
      {"run-length pairs that disagree with the length", Bytes({0x1F, '(', 'P', 4, 0, 5, 0x00, 0x10, 0xFF})},
      {"graphics printed before any were stored", Bytes({0x1D, '8', 'L', 2, 0, 0, 0, 0x30, 0x02})},
  };
  // Every case is followed by an H line, which must still print while the case appears in the
  // non-empty skipped list.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render(c.stream + "H\n" + kCut);
    ASSERT_EQ(run.jobs.size(), 1u);
    EXPECT_NE(run.jobs[0].find("\"skipped\":[{"), std::string::npos) << run.jobs[0];
    // The 12 × 32 box covers the H at the start of the text line.
    EXPECT_GT(run.PictureOf(0).Count(0, 0, 12, 32), 20) << "the text after it still prints";
  }
}

}  // namespace
