// Page mode: a ticket composed the way the SDK's page functions send it
// lands where their placement arithmetic put it.
#include "render_test_support.h"

namespace {

using namespace rendertest;

std::string Rect(int x1, int y1, int x2, int y2, int colour) {
  // Coordinates here are big-endian, unlike the cursor moves; the 10 is the byte count of the four
  // corners plus colour and one more byte. Both corners are drawn, so (10, 100)-(109, 149) covers
  // 100 x 50 dots.
  return Bytes({0x1F, '(', 'R', 10, 0}) + BE16(x1) + BE16(y1) + BE16(x2) + BE16(y2) + Bytes({colour, 1});
}
// Sets the absolute x and then the absolute y, both little-endian.
std::string At(int x, int y) { return Bytes({0x1B, '$'}) + LE16(x) + Bytes({0x1D, '$'}) + LE16(y); }

// Page mode with movement units 0, the area and the settings' initial values.
std::string BeginPage(int width, int height, int direction = 0) {
  // Enters page mode, sets the print area and direction, and then resets spacing, character size
  // and barcode settings, so that every ticket starts from the same state.
  return Bytes({0x1D, 'P', 0, 0, 0x1B, 'L', 0x1B, 'W'}) + LE16(0) + LE16(0) + LE16(width) + LE16(height) +
         Bytes({0x1B, 'T', direction, 0x1B, '3', 32, 0x1B, ' ', 0, 0x1C, 'S', 0, 0, 0x1D, '!', 0, 0x1D, 'w', 2,
                0x1D, 'h', 60, 0x1D, 'H', 2, 0x1D, 'f', 0});
}
const std::string kPrintPage = Bytes({0x1B, 0x0C});
const std::string kExitPage = Bytes({0x1B, 'S'});

TEST(RenderPage, TicketMatchesItsLayout) {
  const Image image = TestImage(6, 16);
  // The graphic header carries a width of 48 and a height of 16 before the packed bits; the second
  // GS 8 L command below prints what was stored.
  const std::string graphic = Bytes({0x30, 0x70, 0x30, 1, 1, 0x31}) + LE16(48) + LE16(16) + image.bits;
  const std::string qrData = "page mode QR";
  // The y values are baselines. Text with a 24-dot cell has its baseline 21 dots down, so text at
  // top 10 goes to 31. Centring 36 dots of text on 384 gives x = 174, and flush right gives x =
  // 348. Bars 60 tall from y 200 end at 259, and the 16-row image at 400 ends at 415.
  const std::string stream =
      BeginPage(384, 800) +
      At(174, 31) + "ABC" +                                    // DrawText(-2, 10, "ABC")
      At(348, 21) + "ABC" +                                    // DrawText(-3, -1, "ABC")
      Rect(10, 100, 109, 149, 1) +                             // DrawRect(10, 100, 100, 50, 1)
      Rect(200, 100, 299, 149, 1) + Rect(202, 102, 297, 147, 0) +  // DrawBox(200, 100, 100, 50, 2, 1)
      At(40, 259) + Bytes({0x1D, 'k', 73, 7}) + "{B12345" +    // DrawBarcode(40, 200, 73, ...)
      At(60, 340) + Bytes({0x1D, 'k', 97, 0, 2}) + LE16(int(qrData.size())) + qrData +  // DrawQRCode(60, 340, ...)
      At(250, 415) + Bytes({0x1D, '8', 'L'}) + LE16(int(graphic.size())) + LE16(0) + graphic +
      Bytes({0x1D, '8', 'L', 2, 0, 0, 0, 0x30, 2}) +           // DrawRasterImage(250, 400, 48 x 16)
      kPrintPage + kExitPage;
  const Rendered run = Render(stream);
  ASSERT_EQ(run.jobs.size(), 1u);
  EXPECT_EQ(Field(run.jobs[0], "kind"), "page");
  EXPECT_EQ(Field(run.jobs[0], "skipped"), "[") << run.jobs[0];
  const Picture p = run.PictureOf(0);
  // The picture is the full 576-dot paper width even though the page area is only 384 wide.
  EXPECT_EQ(p.width, 576);
  EXPECT_EQ(p.height, 800);

  const auto inside = [&](int x0, int y0, int x1, int y1) { return p.Count(x0, y0, x1, y1); };
  EXPECT_GT(inside(174, 10, 210, 34), 60) << "centred text";
  EXPECT_EQ(inside(150, 0, 174, 60) + inside(210, 0, 340, 60), 0);
  EXPECT_GT(inside(348, 0, 384, 24), 60) << "text flush right at the top";
  EXPECT_EQ(inside(340, 24, 576, 60), 0);

  EXPECT_EQ(inside(10, 100, 110, 150), 100 * 50) << "filled rectangle, both corners included";
  EXPECT_EQ(inside(9, 99, 111, 151), 100 * 50);
  // A 2-dot border leaves a 96 x 46 hole, so 5000 - 4416 = 584 dots.
  EXPECT_EQ(inside(200, 100, 300, 150), 100 * 50 - 96 * 46) << "box with a 2-dot border";
  EXPECT_EQ(inside(202, 102, 298, 148), 0);

  EXPECT_EQ(inside(40, 200, 42, 260), 2 * 60) << "the first bar: unit 2, rows 200 to 259";
  EXPECT_EQ(inside(0, 190, 384, 200), 0) << "nothing above the bars";
  EXPECT_GT(inside(40, 260, 200, 284), 0) << "readable text below";

  // 7 modules at 2 dots make a 14-dot finder: a 14-square minus a 10-square plus a 6-square, which
  // is 132 dots.
  EXPECT_EQ(inside(60, 340, 74, 354), 14 * 14 - 10 * 10 + 6 * 6) << "QR finder at (60, 340), 2-dot modules";
  EXPECT_EQ(inside(0, 330, 384, 340), 0);

  EXPECT_EQ(WrongDots(p, image, 250, 400), 0) << "page graphics bit-exact at (250, 400)";

  if (HaveZbar()) {
    auto found = Zbar(Field(run.jobs[0], "file"));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"CODE-128:12345", "QR-Code:" + qrData}));
  }
}

// Direction 1 lays the 10 x 20 rectangle down as 20 x 10 at the area's bottom-left corner (y 140
// to 150). Direction 2 puts it in the bottom-right corner, and direction 3 in the top-right
// corner.
TEST(RenderPage, DirectionsTurnTheArea) {
  // Area of 200 x 100 at (100, 50); a rectangle at logical (0..9, 0..19)
  // and an L standing on the baseline 21 at the start.
  struct Case {
    int direction;
    int x0, y0, x1, y1;  // where the rectangle lands
    int turns;           // quarter turns clockwise of the character
  } cases[] = {
      {0, 100, 50, 110, 70, 0},
      {1, 100, 140, 120, 150, 3},
      {2, 290, 130, 300, 150, 2},
      {3, 280, 50, 300, 60, 1},
  };
  // A reference "L" printed upright at the origin, with which each turned letter is compared dot
  // by dot.
  const Picture upright = Render(BeginPage(576, 200) + "L" + kPrintPage).PictureOf(0);
  for (const Case &c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.direction));
    const std::string area = Bytes({0x1B, 'W'}) + LE16(100) + LE16(50) + LE16(200) + LE16(100);
    const Picture rect = Render(BeginPage(576, 200, c.direction) + area + Rect(0, 0, 9, 19, 1) + kPrintPage).PictureOf(0);
    EXPECT_EQ(rect.Count(c.x0, c.y0, c.x1, c.y1), (c.x1 - c.x0) * (c.y1 - c.y0));
    // Only the rectangle's 200 dots may appear; nothing else is drawn outside it.
    EXPECT_EQ(rect.Count(0, 0, 576, 200), 200);

    const Picture letter = Render(BeginPage(576, 200, c.direction) + area + "L" + kPrintPage).PictureOf(0);
    int wrong = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 12; ++x) {
        // Where the upright dot (x, y) of the cell goes in each direction.
        int px = 100 + x, py = 50 + y;
        // Each mapping keeps the area's origin at (100, 50) and its far edges at x 299 and y 149.
        if (c.turns == 3) px = 100 + y, py = 149 - x;
        if (c.turns == 2) px = 299 - x, py = 149 - y;
        if (c.turns == 1) px = 299 - y, py = 50 + x;
        wrong += letter.Black(px, py) != upright.Black(x, y);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(letter.Count(0, 0, 576, 200), upright.Count(0, 0, 12, 24));
  }
}

TEST(RenderPage, PrintClearAndLeave) {
  // ESC FF prints and keeps the page, CAN clears it, FF prints and goes back
  // to standard mode, where text makes a receipt again.
  const Rendered run = Render(BeginPage(384, 100) + Rect(0, 0, 9, 9, 1) + kPrintPage + kPrintPage + Bytes({0x18}) +
                              Rect(20, 0, 29, 9, 1) + Bytes({0x0C}) + "H\n" + Bytes({0x1B, 'i'}));
  // The four jobs are: the first print, the reprint, the page after CAN, and the receipt printed
  // after FF leaves page mode.
  ASSERT_EQ(run.jobs.size(), 4u);
  // The second ESC FF reprints the same page, so the two pictures match dot for dot.
  EXPECT_EQ(run.PictureOf(0).dots, run.PictureOf(1).dots);
  const Picture cleared = run.PictureOf(2);
  EXPECT_EQ(cleared.Count(0, 0, 10, 10), 0);
  EXPECT_EQ(cleared.Count(20, 0, 30, 10), 100);
  EXPECT_EQ(Field(run.jobs[3], "kind"), "receipt");
  EXPECT_EQ(run.PictureOf(3).height, 32);
}

TEST(RenderPage, LeavingWithoutPrintingIsRecorded) {
  const Rendered run = Render(BeginPage(384, 100) + "lost" + kExitPage);
  ASSERT_EQ(run.jobs.size(), 1u);
  EXPECT_EQ(Field(run.jobs[0], "kind"), "log");
  // Exiting page mode without printing gives only a log entry and no picture.
  EXPECT_NE(run.jobs[0].find("\"what\":\"page discarded\""), std::string::npos);
}

}  // namespace
