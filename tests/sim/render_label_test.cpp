// Label language: a label composed with every drawing command matches its
// layout, and the label page frames what is printed.
#include "render_test_support.h"

namespace {

using namespace rendertest;

// Builds a label page start: the x, y, width and height as little-endian 16-bit values, then a
// rotation byte, which the framing test shows swapping width and height when it is 1.
std::string PageBegin(int x, int y, int w, int h, int r) {
  return Bytes({0x1A, '[', 1}) + LE16(x) + LE16(y) + LE16(w) + LE16(h) + char(r);
}
std::string Corners(int x1, int y1, int x2, int y2) { return LE16(x1) + LE16(y1) + LE16(x2) + LE16(y2); }
// Label mode on and off differ only in their last byte; the first test expects both switches to
// show up as "label mode" entries in the job logs.
const std::string kLabelOn = Bytes({0x1F, '(', 'L', 1, 0, 0x31});
const std::string kLabelOff = Bytes({0x1F, '(', 'L', 1, 0, 0});
// The count byte n becomes the job's copies field, so PagePrint(2) gives "copies" 2.
std::string PagePrint(int n) { return Bytes({0x1A, 'O', 1, n}); }

TEST(RenderLabel, LabelMatchesItsLayout) {
  const Image plain = TestImage(3, 20);
  const Image coded = TestImage(4, 30);
  const std::string jbig = Jbig(coded, 0, 30);
  const std::string qr = "label QR";
  // One stream draws each command once, at places that do not overlap, so each region below can be
  // counted alone. Label mode is switched off only after the print, which is why its log lands in
  // a second job.
  const std::string stream =
      kLabelOn + PageBegin(0, 0, 576, 400, 0) +
      Bytes({0x1A, 'T', 1}) + LE16(8) + LE16(16) + LE16(24) + LE16(0) + "AB" + '\0' +           // text at (8, 16)
      Bytes({0x1A, '*', 0}) + Corners(200, 20, 300, 70) + char(1) +                             // rectangle
      Bytes({0x1A, '&', 1}) + Corners(10, 100, 110, 150) + LE16(3) + char(1) +                  // box, 3 dots
      Bytes({0x1A, '\\', 1}) + Corners(10, 200, 300, 200) + LE16(4) + char(1) +                 // line, 4 dots
      Bytes({0x1A, '1', 0, 0, 2}) + LE16(300) + LE16(100) + Bytes({4, 0}) + qr + '\0' +        // QR, 4-dot modules
      Bytes({0x1D, 'H', 2}) + Bytes({0x1A, '0', 0}) + LE16(20) + LE16(250) + Bytes({73, 2, 60, 0}) + "{Blabel" + '\0' +
      Bytes({0x1A, '!', 1}) + LE16(400) + LE16(10) + LE16(24) + LE16(20) + Bytes({0, 0}) + plain.bits +
      Bytes({0x1A, '!', 0xFF}) + LE16(450) + LE16(10) + LE16(32) + LE16(30) +
      Bytes({int(jbig.size() & 0xFF), int(jbig.size() >> 8), 0, 0}) + jbig + PagePrint(2) + kLabelOff;
  const Rendered run = Render(stream);
  ASSERT_EQ(run.jobs.size(), 2u) << "the label, then the log of what came after it";
  const std::string &job = run.jobs[0];
  EXPECT_EQ(Field(job, "kind"), "label");
  EXPECT_EQ(Field(job, "copies"), "2");
  EXPECT_EQ(Field(job, "skipped"), "[") << job;
  EXPECT_NE(job.find("\"what\":\"label mode\",\"on\":true"), std::string::npos);
  EXPECT_NE(run.jobs[1].find("\"what\":\"label mode\",\"on\":false"), std::string::npos);
  const Picture p = run.PictureOf(0);
  EXPECT_EQ(p.width, 576);
  EXPECT_EQ(p.height, 400);

  EXPECT_GT(p.Count(8, 16, 32, 40), 40) << "two 12 x 24 cells at (8, 16)";
  // Nothing to the left of the two text cells or above them, and nothing between x 32 and the
  // rectangle.
  EXPECT_EQ(p.Count(0, 0, 200, 16) + p.Count(32, 16, 200, 40), 0);
  EXPECT_EQ(p.Count(200, 20, 300, 70), 100 * 50) << "the far corner is the first dot outside";
  EXPECT_EQ(p.Count(199, 19, 301, 71), 100 * 50);
  // A 100 x 50 outline three dots thick leaves a 94 x 44 hole, so 5000 - 4136 = 864 dots.
  EXPECT_EQ(p.Count(10, 100, 110, 150), 100 * 50 - 94 * 44) << "box outline three dots thick";
  // Unlike the rectangle, the line keeps its end x = 300, giving 291 columns from x 10, and it
  // grows four rows downward from y 200.
  EXPECT_EQ(p.Count(10, 200, 301, 204), 291 * 4) << "line four dots thick";
  EXPECT_EQ(p.Count(0, 196, 576, 200) + p.Count(0, 204, 576, 240), 0);
  // The finder is 7 x 7 modules at 4 dots each: a 24-module ring plus the 9-module centre, each
  // module 16 dots, so 528 dots.
  EXPECT_EQ(p.Count(300, 100, 328, 128), (24 + 9) * 16) << "QR finder at (300, 100), 4-dot modules";
  EXPECT_EQ(p.Count(20, 250, 22, 310), 2 * 60) << "first bar at (20, 250), 60 dots tall";
  EXPECT_EQ(WrongDots(p, plain, 400, 10), 0) << "plain image bit-exact";
  EXPECT_EQ(WrongDots(p, coded, 450, 10), 0) << "JBIG image bit-exact";

  // Decoding runs only where zbar is installed; the results are sorted because the decode order is
  // not fixed.
  if (HaveZbar()) {
    auto found = Zbar(Field(job, "file"));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"CODE-128:label", "QR-Code:" + qr}));
  }
}

// Each case draws the same 20 x 10 rectangle, whose far corner is excluded, so exactly 200 dots
// must appear inside the expected box and nowhere else on the page.
TEST(RenderLabel, PageFramesWhatIsDrawn) {
  struct Case {
    const char *name;
    std::string page;
    int width, height;
    int x0, y0, x1, y1;  // where a rectangle at (0, 0)-(20, 10) lands
  } cases[] = {
      {"plain", PageBegin(0, 0, 200, 100, 0), 200, 100, 0, 0, 20, 10},
      {"origin moved", PageBegin(30, 5, 200, 100, 0), 200, 100, 30, 5, 50, 15},
      {"turned a quarter", PageBegin(0, 0, 200, 100, 1), 100, 200, 90, 0, 100, 20},
      {"turned half", PageBegin(0, 0, 200, 100, 2), 200, 100, 180, 90, 200, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render(c.page + Bytes({0x1A, '*', 0}) + Corners(0, 0, 20, 10) + char(1) + PagePrint(1));
    const Picture p = run.PictureOf(0);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.Count(c.x0, c.y0, c.x1, c.y1), 200);
    EXPECT_EQ(p.Count(0, 0, p.width, p.height), 200);
  }
}

TEST(RenderLabel, TextStyleBits) {
  // Renders a single "H" at the origin with a given size word and style word, so each style bit
  // can be compared against the plain cell.
  const auto text = [](int size, int style) {
    return Render(PageBegin(0, 0, 400, 200, 0) + Bytes({0x1A, 'T', 1}) + LE16(0) + LE16(0) + LE16(size) + LE16(style) +
                  "H" + '\0' + PagePrint(1))
        .PictureOf(0);
  };
  const Picture plain = text(0, 0);
  const auto ink = plain.Ink();
  // With size 0 the glyph stays inside a 12 x 24 cell.
  EXPECT_LE(ink.x1, 12);
  EXPECT_LE(ink.y1, 24);
  EXPECT_GT(text(48, 0).Ink().y1, 30) << "p sets the character height";
  EXPECT_EQ(text(0, 0x0100).Count(0, 0, 24, 24), 2 * plain.Count(0, 0, 12, 24)) << "width factor 2";
  // Inverting fills the cell, so the black dots are the cell area minus the plain glyph's dots.
  EXPECT_EQ(text(0, 0x0004).Count(0, 0, 12, 24), 12 * 24 - plain.Count(0, 0, 12, 24)) << "white on black";
  const Picture turned = text(0, 0x0010);
  EXPECT_EQ(turned.Count(0, 0, 24, 12), plain.Count(0, 0, 12, 24)) << "a quarter turn lays the cell down";
}

// With no label page open, both the drawing and the print are refused; the only job is a log that
// names each refusal.
TEST(RenderLabel, DrawingOutsideAPageIsReported) {
  const Rendered run = Render(Bytes({0x1A, '*', 0}) + Corners(0, 0, 20, 10) + char(1) + PagePrint(1));
  ASSERT_EQ(run.jobs.size(), 1u);
  EXPECT_EQ(Field(run.jobs[0], "kind"), "log");
  EXPECT_NE(run.jobs[0].find("label drawing outside a label page"), std::string::npos);
  EXPECT_NE(run.jobs[0].find("label print without a label page"), std::string::npos);
}

}  // namespace
