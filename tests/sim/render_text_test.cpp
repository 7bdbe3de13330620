// Text in standard mode: where characters land, how style changes them, and
// how the multi-byte encodings and code tables reach the same glyphs.
#include "render_test_support.h"

namespace {

using namespace rendertest;

// Streams end with the line feed that prints the buffered line and then kCut, and each test reads
// the first picture of the run.
const std::string kLF = "\n";
const std::string kCut = Bytes({0x1B, 'i'});

// The dots of a w x h patch with its top-left corner at (x, y).
std::vector<uint8_t> Patch(const Picture &p, int x, int y, int w, int h) {
  // Rows go top to bottom and each row left to right, so two patches are equal only when every dot
  // matches at the same offset; a 12 x 24 cell gives 288 entries.
  std::vector<uint8_t> patch;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) patch.push_back(p.Black(x + c, y + r));
  return patch;
}

TEST(RenderText, CharacterLandsInItsCellWhateverMovesIt) {
  // The reference H is drawn with no setup, in the cell at the left edge of the first line.
  const Picture reference = Render("H" + kLF + kCut).PictureOf(0);
  const auto glyph = Patch(reference, 0, 0, 12, 24);
  // More than 20 black dots make sure a glyph exists, so the patch comparisons below cannot pass
  // on two blank cells.
  ASSERT_GT(std::count(glyph.begin(), glyph.end(), 1), 20) << "no glyph drawn";

  struct Case {
    const char *name;
    std::string setup;
    // Left dot of the cell on the 576-dot line with a 12-dot half-width cell: centred is (576 -
    // 12) / 2 = 282, right is 564, the relative move takes 100 back by 30 to 70, and the narrow
    // area centres in 200 dots after a 40-dot margin, 40 + 94 = 134. The tab case expects 96 dots,
    // eight cells in.
    int cellX;
  } cases[] = {
      {"centred", Bytes({0x1B, 'a', 1}), (576 - 12) / 2},
      {"right", Bytes({0x1B, 'a', 2}), 576 - 12},
      {"absolute position", Bytes({0x1B, '$'}) + LE16(100), 100},
      {"relative position back", Bytes({0x1B, '$'}) + LE16(100) + Bytes({0x1B, '\\'}) + LE16(-30), 70},
      {"left margin", Bytes({0x1D, 'L'}) + LE16(40), 40},
      {"centred in a narrow area", Bytes({0x1D, 'L'}) + LE16(40) + Bytes({0x1D, 'W'}) + LE16(200) + Bytes({0x1B, 'a', 1}),
       40 + (200 - 12) / 2},
      {"after a tab", Bytes({0x09}), 96},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = Render(c.setup + "H" + kLF + kCut).PictureOf(0);
    EXPECT_EQ(p.width, 576);
    EXPECT_EQ(p.height, 32);  // one line at the default spacing
    // The cell at cellX must hold exactly the reference dots.
    EXPECT_EQ(Patch(p, c.cellX, 0, 12, 24), glyph);
    // Equal totals mean no dot was drawn anywhere outside that cell.
    EXPECT_EQ(p.Count(0, 0, 576, 32), std::count(glyph.begin(), glyph.end(), 1)) << "dots outside the cell";
  }
}

TEST(RenderText, LinesAdvanceBySpacingOrByTheirHeight) {
  struct Case {
    const char *name;
    std::string stream;
    int secondLineTop;
    int height;
  } cases[] = {
      {"default spacing", "H\nH\n", 32, 64},
      {"ESC 3 60", Bytes({0x1B, '3', 60}) + "H\nH\n", 60, 120},
      {"spacing below the character height", Bytes({0x1B, '3', 10}) + "H\nH\n", 24, 48},
      {"double height", Bytes({0x1D, '!', 0x01}) + "H\nH\n", 48, 96},
      {"ESC J feeds dots", "H" + Bytes({0x1B, 'J', 40}) + "H\n", 40, 72},
      {"ESC d feeds lines", "H" + Bytes({0x1B, 'd', 2}) + "H\n", 64, 96},
      {"a long line wraps", std::string(49, 'H') + "\n", 32, 64},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = Render(c.stream + kCut).PictureOf(0);
    EXPECT_EQ(p.height, c.height);
    // The four dot rows above the second line stay blank, so it did not start before
    // secondLineTop.
    EXPECT_EQ(p.Count(0, c.secondLineTop - 4, 576, c.secondLineTop), 0) << "ink just above the second line";
    // Its first cell must carry a glyph, which shows the line landed there.
    EXPECT_GT(p.Count(0, c.secondLineTop, 12, c.secondLineTop + 24), 20) << "no second line";
  }
}

TEST(RenderText, TextWithoutLineFeedsWrapsAtThePaperWidth) {
  // A character that does not fit in what is left of the line begins the
  // next one; each line is as full as its characters allow.
  const std::string wide = "\xE4\xB8\xAD";  // U+4E2D in UTF-8, a 24-dot cell
  std::string thirtyWide;
  for (int i = 0; i < 30; ++i) thirtyWide += wide;
  // With 48 half-width or 24 full-width cells per line, 1000 H fill 20 lines (960) and leave 40
  // for a 21st ending at 480. 30 wide ones leave 6 for a second line ending at 144. After 47 H
  // (564 dots) only 12 remain, too few for a 24-dot cell, so it opens line two and ends at 24.
  struct Case {
    const char *name;
    std::string text;
    int lines;
    int lastLineEnd;  // dots the last line's cells take
  } cases[] = {
      {"1000 half-width characters", std::string(1000, 'H'), 21, 40 * 12},
      {"30 full-width characters", thirtyWide, 2, 6 * 24},
      {"a full-width character after 47 half-width ones", std::string(47, 'H') + wide, 2, 24},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = Render(c.text + kLF + kCut).PictureOf(0);
    EXPECT_EQ(p.height, 32 * c.lines);
    // Every line but the last must have ink in its final 24 dots, 552 to 576, so no room was left
    // unused.
    for (int line = 0; line + 1 < c.lines; ++line)
      EXPECT_GT(p.Count(552, 32 * line, 576, 32 * line + 24), 0) << "line " << line << " is not full";
    const int top = 32 * (c.lines - 1);
    // The last line's final cell, the 12 dots before lastLineEnd, must hold ink, and nothing may
    // follow it.
    EXPECT_GT(p.Count(c.lastLineEnd - 12, top, c.lastLineEnd, top + 24), 0);
    EXPECT_EQ(p.Count(c.lastLineEnd, top, 576, top + 32), 0) << "ink after the last line's cells";
  }
}

TEST(RenderText, StyleChangesTheCell) {
  const Picture plain = Render("H\n" + kCut).PictureOf(0);
  // plainDots and plainInk are the baseline each style below is measured against.
  const int plainDots = plain.Count(0, 0, 12, 24);
  const auto plainInk = plain.Ink();

  const Picture bold = Render(Bytes({0x1B, 'E', 1}) + "H\n" + kCut).PictureOf(0);
  // ESC E 1 strikes each dot twice, one dot to the right, so the ink reaches one dot further and
  // the cell holds more dots.
  EXPECT_EQ(bold.Ink().x1, plainInk.x1 + 1) << "double strike widens by one dot";
  EXPECT_GT(bold.Count(0, 0, 12, 24), plainDots);

  const Picture underlined = Render(Bytes({0x1B, '-', 2}) + "H\n" + kCut).PictureOf(0);
  // ESC - 2 draws dot rows 22 and 23 across the 12 columns: 2 x 12 = 24 dots.
  EXPECT_EQ(underlined.Count(0, 22, 12, 24), 24) << "two full dot rows under the cell";

  const Picture reversed = Render(Bytes({0x1D, 'B', 1}) + "H\n" + kCut).PictureOf(0);
  // GS B 1 inverts the cell, so its black dots are the 288 of the 12 x 24 cell less the plain
  // ones.
  EXPECT_EQ(reversed.Count(0, 0, 12, 24), 12 * 24 - plainDots);

  const Picture wide = Render(Bytes({0x1D, '!', 0x10}) + "H\n" + kCut).PictureOf(0);
  // GS ! 0x10 doubles the width only: each column is drawn twice, so the 24-dot cell holds twice
  // the dots.
  EXPECT_EQ(wide.Count(0, 0, 24, 24), 2 * plainDots);

  // ESC SP 8 adds 8 dots after each cell, so the second H runs from 20 to 32 and the region 20 to
  // 40 holds just its dots.
  const Picture spaced = Render(Bytes({0x1B, ' ', 8}) + "HH\n" + kCut).PictureOf(0);
  EXPECT_EQ(spaced.Count(20, 0, 40, 24), plainDots) << "second cell starts at 12 + 8";
  EXPECT_EQ(spaced.Ink().x1, 20 + plainInk.x1);

  // ESC { 1 turns the whole 576 x 24 line: upright dot (x, y) lands at (575 - x, 23 - y), so the L
  // appears at the right edge.
  const Picture upsideDown = Render(Bytes({0x1B, '{', 1}) + "L\n" + kCut).PictureOf(0);
  const Picture upright = Render("L\n" + kCut).PictureOf(0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(upsideDown.Black(575 - x, 23 - y), upright.Black(x, y)) << "the line turns about its centre";

  // ESC V 1 maps upright dot (x, y) to (23 - y, x): the 12 x 24 cell becomes 24 wide and 12 high.
  const Picture rotated = Render(Bytes({0x1B, 'V', 1}) + "L\n" + kCut).PictureOf(0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(rotated.Black(23 - y, x), upright.Black(x, y)) << "a quarter turn clockwise";
}

TEST(RenderText, EveryMultiByteEncodingReachesTheSameGlyph) {
  const Picture reference = Render("\xE6\x97\xA5\n" + kCut).PictureOf(0);  // U+65E5 in UTF-8, chosen automatically
  const auto ink = reference.Ink();
  // An ink edge past 12 and at most 24 dots shows a full-width cell.
  EXPECT_GT(ink.x1, 12) << "a full-width cell";
  EXPECT_LE(ink.x1, 24);
  // ESC 9 n selects the encoding by its number, and each byte sequence below writes the same
  // character as the reference.
  struct Case {
    const char *name;
    int number;
    std::string bytes;
  } cases[] = {
      {"GBK", 0, "\xC8\xD5"}, {"UTF-8", 1, "\xE6\x97\xA5"}, {"BIG5", 3, "\xA4\xE9"},
      {"Shift-JIS", 4, "\x93\xFA"}, {"EUC-KR", 5, "\xEC\xED"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render(Bytes({0x1B, '9', c.number}) + c.bytes + kLF + kCut);
    // The picture must equal the reference, and the job record must count the two or three bytes
    // as one character.
    EXPECT_EQ(run.PictureOf(0).dots, reference.dots);
    EXPECT_EQ(Field(run.jobs[0], "characters"), "1");
  }
}

TEST(RenderText, SingleByteModeReadsTheCodeTable) {
  const Picture reference = Render("\xC3\xA9\n" + kCut).PictureOf(0);  // U+00E9 in UTF-8
  EXPECT_LE(reference.Ink().x1, 12) << "a half-width cell";
  // FS . leaves multi-byte mode, and ESC t 16 selects the table in which byte E9 must draw the
  // same glyph as UTF-8 C3 A9.
  const Picture cp1252 = Render(Bytes({0x1C, '.', 0x1B, 't', 16, 0xE9}) + kLF + kCut).PictureOf(0);
  EXPECT_EQ(cp1252.dots, reference.dots);
  // With no ESC t, the table in effect at the start must read byte 82 as that glyph too.
  const Picture cp437 = Render(Bytes({0x1C, '.', 0x82}) + kLF + kCut).PictureOf(0);
  EXPECT_EQ(cp437.dots, reference.dots);
}

TEST(RenderText, SingleByteModeReadsOneCellPerByte) {
  // 48 CP437 box-drawing bytes C4 are a rule across the 576 dots of one
  // line; read as multi-byte text they are 24 double-width characters.
  const std::string rule(48, '\xC4');
  // characters is the count the job record must show. Selecting a table, or FS ., reads the 48
  // bytes one per cell. FS & or ESC 9 after it returns to pairs, which makes 24 characters.
  struct Case {
    const char *name;
    std::string setup;
    const char *characters;
  } cases[] = {
      {"a code table selected", Bytes({0x1B, 't', 0}), "48"},
      {"multi-byte mode left", Bytes({0x1C, '.'}), "48"},
      {"multi-byte mode entered again", Bytes({0x1B, 't', 0, 0x1C, '&'}), "24"},
      {"a multi-byte encoding chosen", Bytes({0x1B, 't', 0, 0x1B, '9', 0}), "24"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render(c.setup + rule + kLF + kCut);
    EXPECT_EQ(Field(run.jobs[0], "characters"), c.characters);
    const Picture p = run.PictureOf(0);
    EXPECT_EQ(p.height, 32) << "one line";
    // Only single-byte reading draws the rule: ink from dot 0 to 576, at most three dots tall, not
    // 48 glyph shapes.
    if (std::string(c.characters) == "48") {
      const auto ink = p.Ink();
      EXPECT_EQ(ink.x0, 0);
      EXPECT_EQ(ink.x1, 576) << "the rule runs across the line";
      EXPECT_LE(ink.y1 - ink.y0, 3) << "a thin rule, not glyphs";
    }
  }
}

TEST(RenderText, ResetDropsTheLineBufferAndTheStyle) {
  // GS ! 0x11 sets double width and height, and LOST is still waiting in the line buffer when ESC
  // @ arrives.
  const Rendered run = Render(Bytes({0x1D, '!', 0x11}) + "LOST" + Bytes({0x1B, '@'}) + "H\n" + kCut);
  const Picture p = run.PictureOf(0);
  EXPECT_EQ(p.height, 32);
  // Ink ending within 12 dots, with a 32-dot height, shows LOST was dropped and the size reset.
  EXPECT_LE(p.Ink().x1, 12) << "only the H, at normal size";
  // The job record must log the reset as its own entry.
  EXPECT_NE(run.jobs[0].find("\"what\":\"reset\""), std::string::npos);
}

}  // namespace
