// Page mode: placement of text, symbols, pictures and rectangles in the area
// and direction the handle remembers.
#include <climits>
#include <span>

#include "printer/receipt_test_support.h"

using namespace rw::test;

namespace {

// A memory handle with a 384 x 800 page area and the buffer cleared.
struct PageHandle : MemoryHandle {
  // Tests page-mode drawing, where the handle remembers the area and direction and converts each
  // object's coordinates before sending. Negative coordinates place by size: -2 centres and -3
  // puts the object at the far edge, measured from text width, symbol side or picture size, and a
  // text's y is shifted down. PageHandle sets a 384 x 800 area and a direction, then clears the
  // buffer so that only the drawing's bytes remain. ExpectPlacements runs each PlacementCase on a
  // new PageHandle, sending receipt settings first when the case has them. Other tests cover mode
  // commands, the SelectPageModeEx sequence, refusals, and the state left after a failed write.
  explicit PageHandle(int direction = 0) {
    EXPECT_EQ(JX_Page_SetPageArea(get(), 0, 0, 384, 800), 1);
    EXPECT_EQ(JX_Page_SetPageDrawDirection(get(), direction), 1);
    Clear();
  }
};

struct PlacementCase {
  const char *name;
  int direction;
  std::function<int(JX_HANDLE)> setup;  // receipt settings sent first (not checked)
  std::function<int(JX_HANDLE)> draw;
  std::string expected;
};

// Each case gets its own PageHandle, so area, direction and settings never leak into the next. A
// null setup is skipped; a setup that runs must succeed, and its bytes are cleared before draw.
void ExpectPlacements(std::span<const PlacementCase> cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PageHandle page(c.direction);
    if (c.setup) {
      ASSERT_EQ(c.setup(page.get()), 1);
      page.Clear();
    }
    EXPECT_EQ(c.draw(page.get()), 1);
    EXPECT_EQ(page.Hex(), c.expected);
  }
}

// After SetTextScale(1, 1), the 24-dot Kanji cell and the 12-dot letter total 36, scaled to 72, so
// -3 gives 384 - 72 = 312 (38 01). Readable text above a barcode moves its row from 159 to 183.
TEST(PageMode, ObjectsArePlacedByTheirSize) {
  // Text cells are 12 dots wide here. Centring "ABC" gives (384 - 36) / 2 = 174 (AE) and the far
  // edge gives 384 - 36 = 348. Direction 1 centres along 800: (800 - 36) / 2 = 382. The newline
  // ends the measure at one cell: (384 - 12) / 2 = 186. Text y 0, -1 and 10 go out as 21, 21 and
  // 31.
  const PlacementCase cases[] = {
      {"centred text", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawText(h, -2, 10, "ABC"); },
       "1B 24 AE 00 1D 24 1F 00 41 42 43"},
      {"far edge, top", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawText(h, -3, -1, "ABC"); },
       "1B 24 5C 01 1D 24 15 00 41 42 43"},
      {"direction 1 centres along the height", 1, nullptr,
       [](JX_HANDLE h) { return JX_Page_DrawText(h, -2, 0, "ABC"); }, "1B 24 7E 01 1D 24 15 00 41 42 43"},
      {"a control character ends the measure", 0, nullptr,
       [](JX_HANDLE h) { return JX_Page_DrawText(h, -2, 0, "A\nB"); }, "1B 24 BA 00 1D 24 15 00 41 0A 42"},
      {"wide text is Kanji cells, scaled", 0, [](JX_HANDLE h) { return JX_Pos_SetTextScale(h, 1, 1); },
       [](JX_HANDLE h) {
         static const uint16_t t[] = {0x4E2D, 0x41, 0};
         return JX_Page_DrawTextInUTF8(h, -3, 0, t);
       },
       "1B 24 38 01 1D 24 2D 00 E4 B8 AD 41"},
      {"negative y is not adjusted", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawText(h, 0, -5, "A"); },
       "1B 24 00 00 1D 24 FB FF 41"},
      {"barcode row is the bars' lower edge", 0, nullptr,
       [](JX_HANDLE h) { return JX_Page_DrawBarcode(h, 0, 100, 73, "{BABC"); },
       "1B 24 00 00 1D 24 9F 00 1D 6B 49 05 7B 42 41 42 43"},
      {"readable text above the bars moves the row", 0,
       [](JX_HANDLE h) { return JX_Pos_SetBarcodeReadableTextPosition(h, 1); },
       [](JX_HANDLE h) { return JX_Page_DrawBarcode(h, 0, 100, 73, "{BABC"); },
       "1B 24 00 00 1D 24 B7 00 1D 6B 49 05 7B 42 41 42 43"},
      {"QR side is modules times the unit width", 0, [](JX_HANDLE h) { return JX_Pos_SetBarcodeUnitWidth(h, 3); },
       [](JX_HANDLE h) { return JX_Page_DrawQRCode(h, -2, -3, 1, 1, "AB"); },
       "1B 24 A0 00 1D 24 E1 02 1D 6B 61 01 01 02 00 41 42"},
      {"rectangle corners are inclusive", 0, nullptr,
       [](JX_HANDLE h) { return JX_Page_DrawRect(h, 10, 20, 100, 50, 1); },
       "1F 28 52 0A 00 00 0A 00 14 00 6D 00 45 01 01"},
      {"box: outline, then the inside erased", 0, nullptr,
       [](JX_HANDLE h) { return JX_Page_DrawBox(h, 0, 0, 100, 50, 2, 1); },
       "1F 28 52 0A 00 00 00 00 00 00 63 00 31 01 01 1F 28 52 0A 00 00 02 00 02 00 61 00 2F 00 01"},
      {"a centred rectangle", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawRect(h, -2, -2, 84, 100, 0); },
       "1F 28 52 0A 00 00 96 01 5E 00 E9 01 C1 00 01"},
  };
  // Rectangle corners travel as big-endian pairs that end at x + width - 1. So 10, 20, 100, 50
  // ends at 109, 69, and the centred 84 x 100 rect runs from 150, 350 to 233, 449. The box's
  // inside runs from 2, 2 to 97, 47 with colour 0. With unit width 3 the QR side is 63, so -3 puts
  // it at 800 - 63 = 737.
  ExpectPlacements(cases);
}

// Corners and positions wrap like the 16-bit fields they travel in: each is
// the low bits of the true sum.
TEST(PageMode, ExtremeArgumentsTravelAsTheirLowBits) {
  // Text y INT_MAX plus 21 is 0x80000014, whose low 16 bits are 20 (14 00). A rect of width
  // INT_MIN ends at INT_MIN - 1, whose low 16 bits are FF FF. A QR of level INT_MIN has no side,
  // so -2 centres it at 384 / 2 = 192.
  const PlacementCase cases[] = {
      {"rectangle of width INT_MIN", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawRect(h, 0, 0, INT_MIN, 8, 1); },
       "1F 28 52 0A 00 00 00 00 00 FF FF 00 07 01 01"},
      {"rectangle at INT_MAX", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawRect(h, INT_MAX, 0, 2, 2, 1); },
       "1F 28 52 0A 00 FF FF 00 00 00 00 00 01 01 01"},
      {"box of height INT_MIN", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawBox(h, 0, 0, 8, INT_MIN, 1, 1); },
       "1F 28 52 0A 00 00 00 00 00 00 07 FF FF 01 01 1F 28 52 0A 00 00 01 00 01 00 06 FF FE 00 01"},
      {"QR of level INT_MIN has no size to place by", 0, nullptr,
       [](JX_HANDLE h) { return JX_Page_DrawQRCode(h, -2, 0, 1, INT_MIN, "12345678"); },
       "1B 24 C0 00 1D 24 00 00 1D 6B 61 01 00 08 00 31 32 33 34 35 36 37 38"},
      {"text at y INT_MAX", 0, nullptr, [](JX_HANDLE h) { return JX_Page_DrawText(h, 0, INT_MAX, "A"); },
       "1B 24 00 00 1D 24 14 00 41"},
      {"wide text at y INT_MAX", 0, nullptr,
       [](JX_HANDLE h) {
         static const uint16_t t[] = {0x41, 0};
         return JX_Page_DrawTextInEUCKR(h, 0, INT_MAX, t);
       },
       "1B 24 00 00 1D 24 14 00 41"},
  };
  ExpectPlacements(cases);
}

// Area values go out low byte first: 0x180 as 80 01 and 0x320 as 20 03.
TEST(PageMode, ModeCommandsAndTheirState) {
  ExpectCommands({
      {"select", [](JX_HANDLE h) { return JX_Page_SelectPageMode(h); }, {"1B 4C"}},
      {"exit", [](JX_HANDLE h) { return JX_Page_ExitPageMode(h); }, {"1B 53"}},
      {"print", [](JX_HANDLE h) { return JX_Page_PrintPage(h); }, {"1B 0C"}},
      {"clear", [](JX_HANDLE h) { return JX_Page_ClearPage(h); }, {"18"}},
      {"area", [](JX_HANDLE h) { return JX_Page_SetPageArea(h, 1, 2, 0x180, 0x320); },
       {"1B 57 01 00 02 00 80 01 20 03"}},
      {"direction", [](JX_HANDLE h) { return JX_Page_SetPageDrawDirection(h, 3); }, {"1B 54 03"}},
  });
}

TEST(PageMode, SelectPageModeExRunsItsSequenceAndStopsAtTheFirstFailure) {
  HexHandle hex;
  // 203 goes out as CB in the first command; the 384 x 800 area and direction 0 follow the mode
  // selection.
  EXPECT_EQ(JX_Page_SelectPageModeEx(hex.get(), 203, 203, 0, 0, 384, 800), 1);
  const std::vector<std::string> expected = {
      "1D 50 CB CB",       "1B 4C", "1B 57 00 00 00 00 80 01 20 03", "1B 54 00", "1B 33 20", "1B 20 00",
      "1C 53 00 00",       "1D 21 00", "1D 77 02", "1D 68 3C",      "1D 48 02", "1D 66 00"};
  EXPECT_EQ(hex.Writes(), expected);

  FlakyHandle flaky(1);  // the second command fails
  EXPECT_EQ(JX_Page_SelectPageModeEx(flaky.get(), 203, 203, 0, 0, 384, 800), 0);
  // The sequence stops at the failing second write, so only the first write is recorded and the
  // call returns 0.
  EXPECT_EQ(flaky.Writes(), std::vector<std::string>{"1D 50 CB CB"});
}

TEST(PageMode, PicturesArePlacedByTheirLastRowAndSentAsPageGraphics) {
  PageHandle page;
  const uint8_t bits[2] = {0xFF, 0x80};  // 9 x 1 dots, MSB first, 1 = black
  EXPECT_EQ(JX_Page_DrawRasterImageFromPixels(page.get(), -2, 10, bits, 2, 9, 1, 2, 1, 0), 1);
  // Each byte takes three characters of Hex, so 24 characters cover the first eight bytes, and the
  // last 26 cover nine bytes, the final one without a trailing space.
  std::string hex = page.Hex();
  // x' = (384 - 9) / 2 = 187, y' = 10 + 1 - 1 = 10; then GS 8 L store of 2 x 8 bytes and print.
  EXPECT_EQ(hex.substr(0, 24), "1B 24 BB 00 1D 24 0A 00 ");
  EXPECT_NE(hex.find("1D 38 4C 1A 00 00 00 30 70 30 01 01 31 10 00 08 00 FF 80 00"), std::string::npos);
  EXPECT_EQ(hex.substr(hex.size() - 26), "1D 38 4C 02 00 00 00 30 02");
}

TEST(PageMode, BadArgumentsAndDeadHandles) {
  // Each row is a call whose arguments cannot be drawn: null inputs, a missing file, a zero width,
  // or one byte offered for an 8 x 8 picture.
  ExpectRefused({
      {"null text", [](JX_HANDLE h) { return JX_Page_DrawText(h, 0, 0, nullptr); }, {}},
      {"null wide text", [](JX_HANDLE h) { return JX_Page_DrawTextInGBK(h, 0, 0, nullptr); }, {}},
      {"null barcode", [](JX_HANDLE h) { return JX_Page_DrawBarcode(h, 0, 0, 73, nullptr); }, {}},
      {"null QR", [](JX_HANDLE h) { return JX_Page_DrawQRCode(h, 0, 0, 1, 1, nullptr); }, {}},
      {"null data", [](JX_HANDLE h) { return JX_Page_DrawRasterImageFromData(h, 0, 0, 8, 8, nullptr, 10, 0); }, {}},
      {"null path", [](JX_HANDLE h) { return JX_Page_DrawRasterImageFromFile(h, 0, 0, 8, 8, nullptr, 0); }, {}},
      {"missing file", [](JX_HANDLE h) { return JX_Page_DrawRasterImageFromFile(h, 0, 0, 8, 8, "/nonexistent.png", 0); },
       {}},
      {"zero-size pixels",
       [](JX_HANDLE h) {
         uint8_t b[1] = {0};
         return JX_Page_DrawRasterImageFromPixels(h, 0, 0, b, 1, 0, 1, 1, 1, 0);
       },
       {}},
      {"short pixel buffer",
       [](JX_HANDLE h) {
         uint8_t b[1] = {0};
         return JX_Page_DrawRasterImageFromPixels(h, 0, 0, b, 1, 8, 8, 8, 3, 0);
       },
       {}},
  });
  ExpectDeadHandlesRefused({
      {"text", [](JX_HANDLE h) { return JX_Page_DrawText(h, 0, 0, "A"); }, {}},
      {"rect", [](JX_HANDLE h) { return JX_Page_DrawRect(h, 0, 0, 1, 1, 1); }, {}},
      {"box", [](JX_HANDLE h) { return JX_Page_DrawBox(h, 0, 0, 1, 1, 1, 1); }, {}},
      {"area", [](JX_HANDLE h) { return JX_Page_SetPageArea(h, 0, 0, 1, 1); }, {}},
      {"mode ex", [](JX_HANDLE h) { return JX_Page_SelectPageModeEx(h, 0, 0, 0, 0, 1, 1); }, {}},
  });
}

// The area and direction are remembered only once their command went out.
TEST(PageMode, FailedAreaCommandLeavesPlacementAsItWas) {
  // Built with 1, the handle accepts the first write, fails the second, and accepts the writes
  // after it.
  FlakyHandle flaky(1);
  ASSERT_EQ(JX_Page_SetPageArea(flaky.get(), 0, 0, 384, 800), 1);
  // The 100-wide area never goes out, so it must not replace 384.
  EXPECT_EQ(JX_Page_SetPageArea(flaky.get(), 0, 0, 100, 100), 0);
  EXPECT_EQ(JX_Page_DrawText(flaky.get(), -2, 0, "ABC"), 1);
  // Writes()[1] is the first write after the accepted area. AE is 174, the centring for 384, not
  // (100 - 36) / 2 = 32.
  EXPECT_EQ(flaky.Writes()[1], "1B 24 AE 00");
}

}  // namespace
