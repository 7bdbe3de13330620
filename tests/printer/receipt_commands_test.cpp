// Byte layouts of the receipt commands, and how each is cut into writes.
#include <array>
#include <numeric>
#include <vector>

#include "receipt_test_support.h"

namespace rw::test {
namespace {

// Starts count up from 0x0100 and ends from 0x10200, 257 of each, so the two bytes of every entry
// differ and a count that wraps could still reach past entry 255.
const std::array<int32_t, 257> kStarts = [] {
  std::array<int32_t, 257> a{};
  std::iota(a.begin(), a.end(), 0x0100);
  return a;
}();
// The ends differ from the starts above 16 bits, so any high bits that reached the wire would
// show.
const std::array<int32_t, 257> kEnds = [] {
  std::array<int32_t, 257> a{};
  std::iota(a.begin(), a.end(), 0x10200);  // only the low 16 bits travel
  return a;
}();

// Each case is a name, the call, and the writes it must make in order, one hex string per write.
// FeedDot sends 255 dots per FF write and then the remainder, even when that is 0: 300 is FF then
// 2D, and 510 is FF, FF, 00. Underline takes two writes, while a thick line takes one write that
// repeats the line command, three times for a thickness of 3.
std::vector<CommandCase> ReceiptCommands() {
  // Values go out low byte first and keep only their low bits: 300 = 0x012C becomes 2C 01, -1 in
  // 16 bits becomes FF FF, 258 in a byte becomes 02, and 360 in a byte becomes 68. Beep lengths of
  // 250 ms and 99 ms come out as 02 and 00, and scale 9 x 2 comes out as 0x12. Segments go as
  // start-end pairs, so count 2 gives 00 01 00 02 01 01 01 02; a count of 256 wraps to 0 and sends
  // no pairs.
  return {
      {"reset", [](JX_HANDLE h) { return JX_Pos_ResetPrinter(h); }, {"1B 40"}},
      {"self test", [](JX_HANDLE h) { return JX_Pos_PrintSelfTestPage(h); }, {"12 54"}},
      {"full cut", [](JX_HANDLE h) { return JX_Pos_FullCutPaper(h); }, {"1B 69"}},
      {"half cut", [](JX_HANDLE h) { return JX_Pos_HalfCutPaper(h); }, {"1B 6D"}},
      {"feed and half cut", [](JX_HANDLE h) { return JX_Pos_FeedAndHalfCutPaper(h); }, {"1D 56 42 00"}},
      {"single-byte mode", [](JX_HANDLE h) { return JX_Pos_SetSingleByteMode(h); }, {"1C 2E"}},
      {"multi-byte mode", [](JX_HANDLE h) { return JX_Pos_SetMultiByteMode(h); }, {"1C 26"}},

      {"feed lines, low byte", [](JX_HANDLE h) { return JX_Pos_FeedLine(h, 258); }, {"1B 64 02"}},
      {"alignment", [](JX_HANDLE h) { return JX_Pos_SetAlignment(h, 1); }, {"1B 61 01"}},
      {"line height", [](JX_HANDLE h) { return JX_Pos_SetTextLineHeight(h, 40); }, {"1B 33 28"}},
      {"ascii spacing", [](JX_HANDLE h) { return JX_Pos_SetAsciiTextCharRightSpacing(h, 2); }, {"1B 20 02"}},
      {"ascii font", [](JX_HANDLE h) { return JX_Pos_SetAsciiTextFontType(h, 1); }, {"1B 4D 01"}},
      {"bold", [](JX_HANDLE h) { return JX_Pos_SetTextBold(h, 1); }, {"1B 45 01"}},
      {"rotate", [](JX_HANDLE h) { return JX_Pos_SetTextRotate(h, 1); }, {"1B 56 01"}},
      {"upside down", [](JX_HANDLE h) { return JX_Pos_SetTextUpsideDown(h, 1); }, {"1B 7B 01"}},
      {"white on black", [](JX_HANDLE h) { return JX_Pos_SetTextWhiteOnBlack(h, 1); }, {"1D 42 01"}},
      {"character set", [](JX_HANDLE h) { return JX_Pos_SetCharacterSet(h, 15); }, {"1B 52 0F"}},
      {"codepage, negative", [](JX_HANDLE h) { return JX_Pos_SetCharacterCodepage(h, -1); }, {"1B 74 FF"}},
      {"multi-byte encoding", [](JX_HANDLE h) { return JX_Pos_SetMultiByteEncoding(h, 1); }, {"1B 39 01"}},
      {"density", [](JX_HANDLE h) { return JX_Pos_SetPrintDensity(h, 7); }, {"12 23 07"}},

      {"horizontal absolute", [](JX_HANDLE h) { return JX_Pos_SetHorizontalAbsolutePrintPosition(h, 300); },
       {"1B 24 2C 01"}},
      {"horizontal relative -1", [](JX_HANDLE h) { return JX_Pos_SetHorizontalRelativePrintPosition(h, -1); },
       {"1B 5C FF FF"}},
      {"horizontal relative 300", [](JX_HANDLE h) { return JX_Pos_SetHorizontalRelativePrintPosition(h, 300); },
       {"1B 5C 2C 01"}},
      {"vertical absolute", [](JX_HANDLE h) { return JX_Pos_SetVerticalAbsolutePrintPosition(h, 0x1234); },
       {"1D 24 34 12"}},
      {"vertical relative -2", [](JX_HANDLE h) { return JX_Pos_SetVerticalRelativePrintPosition(h, -2); },
       {"1D 5C FE FF"}},
      {"left margin, low 16 bits", [](JX_HANDLE h) { return JX_Pos_SetPrintAreaLeftMargin(h, 0x11170); },
       {"1D 4C 70 11"}},
      {"area width", [](JX_HANDLE h) { return JX_Pos_SetPrintAreaWidth(h, 576); }, {"1D 57 40 02"}},
      {"movement unit", [](JX_HANDLE h) { return JX_Pos_SetMovementUnit(h, 180, 360); }, {"1D 50 B4 68"}},

      {"feed 0 dots", [](JX_HANDLE h) { return JX_Pos_FeedDot(h, 0); }, {"1B 4A 00"}},
      {"feed 255 dots", [](JX_HANDLE h) { return JX_Pos_FeedDot(h, 255); }, {"1B 4A FF", "1B 4A 00"}},
      {"feed 300 dots", [](JX_HANDLE h) { return JX_Pos_FeedDot(h, 300); }, {"1B 4A FF", "1B 4A 2D"}},
      {"feed 510 dots", [](JX_HANDLE h) { return JX_Pos_FeedDot(h, 510); }, {"1B 4A FF", "1B 4A FF", "1B 4A 00"}},
      {"drawer", [](JX_HANDLE h) { return JX_Pos_KickOutDrawer(h, 0, 25, 250); }, {"1B 70 00 19 FA"}},
      {"beep", [](JX_HANDLE h) { return JX_Pos_Beep(h, 3, 250); }, {"1B 42 03 02"}},
      {"beep under 100 ms", [](JX_HANDLE h) { return JX_Pos_Beep(h, 1, 99); }, {"1B 42 01 00"}},
      {"kanji spacing", [](JX_HANDLE h) { return JX_Pos_SetKanjiTextCharSpacing(h, 1, 2); }, {"1C 53 01 02"}},
      {"scale 1 x 1", [](JX_HANDLE h) { return JX_Pos_SetTextScale(h, 1, 1); }, {"1D 21 11"}},
      {"scale 7 x 7", [](JX_HANDLE h) { return JX_Pos_SetTextScale(h, 7, 7); }, {"1D 21 77"}},
      {"scale wraps", [](JX_HANDLE h) { return JX_Pos_SetTextScale(h, 9, 2); }, {"1D 21 12"}},
      {"underline", [](JX_HANDLE h) { return JX_Pos_SetTextUnderline(h, 2); }, {"1B 2D 02", "1C 2D 02"}},
      {"speed", [](JX_HANDLE h) { return JX_Pos_SetPrintSpeed(h, 0x1234); }, {"1F 28 73 02 00 34 12"}},

      {"line", [](JX_HANDLE h) { return JX_Pos_PrintHorizontalLine(h, 10, 300); }, {"1D 27 01 0A 00 2C 01"}},
      {"thick line in one write", [](JX_HANDLE h) { return JX_Pos_PrintHorizontalLineSpecifyThickness(h, 10, 300, 3); },
       {"1D 27 01 0A 00 2C 01 1D 27 01 0A 00 2C 01 1D 27 01 0A 00 2C 01"}},
      {"two segments", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 2, kStarts.data(), kEnds.data()); },
       {"1D 27 02 00 01 00 02 01 01 01 02"}},
      {"segment count wraps to 0", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 256, kStarts.data(), kEnds.data()); },
       {"1D 27 00"}},
      {"segment count wraps to 1", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 257, kStarts.data(), kEnds.data()); },
       {"1D 27 01 00 01 00 02"}},
      {"no segments, no arrays", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 0, nullptr, nullptr); },
       {"1D 27 00"}},
  };
}

TEST(ReceiptCommands, SendExactBytesInTheirWrites) { ExpectCommands(ReceiptCommands()); }

TEST(ReceiptCommands, RefuseDeadHandlesAndClosedPorts) { ExpectDeadHandlesRefused(ReceiptCommands()); }

// 255 is the largest count that fits its byte unchanged.
TEST(ReceiptCommands, MaximalSegmentCountReadsExactly255Entries) {
  MemoryHandle mem;
  ASSERT_EQ(JX_Pos_PrintMultipleHorizontalLinesAtOneRow(mem.get(), 255, kStarts.data(), kEnds.data()), 1);
  // 3 header bytes plus 4 per pair: 1023, so no 256th pair is sent.
  ASSERT_EQ(mem.Length(), 3 + 4 * 255);
  const uint8_t *p = JX_Port_GetMemoryBufferDataPointer(mem.get());
  // The last pair, entry 254, has start 0x01FE and end 0x102FE, sent as FE 01 and FE 02.
  EXPECT_EQ(HexOf(p + 3 + 4 * 254, 4), "FE 01 FE 02");
}

TEST(ReceiptCommands, RefuseArgumentsThatCannotBeSent) {
  // Each case must be refused with no writes. A count of 256 wraps to 0 and would read nothing,
  // yet a null ends array is still refused.
  ExpectRefused({
      {"thickness 0", [](JX_HANDLE h) { return JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 10, 0); }, {}},
      {"negative thickness", [](JX_HANDLE h) { return JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 10, -3); }, {}},
      {"huge thickness", [](JX_HANDLE h) { return JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 10, 1 << 30); }, {}},
      {"segments without starts", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 1, nullptr, kEnds.data()); }, {}},
      {"segments without ends", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 256, kStarts.data(), nullptr); }, {}},
      {"negative segment count", [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, -1, kStarts.data(), kEnds.data()); }, {}},
      {"negative feed", [](JX_HANDLE h) { return JX_Pos_FeedDot(h, -10); }, {}},
  });
}

// 65535 copies of the 7-byte line command are 458745 bytes, which must go in one write to a buffer
// of exactly that size.
TEST(ReceiptCommands, ThickestLineGoesOutInOneWrite) {
  MemoryHandle mem(7 * 65535);
  EXPECT_EQ(JX_Pos_PrintHorizontalLineSpecifyThickness(mem.get(), 0, 575, 65535), 1);
  EXPECT_EQ(mem.Length(), 7 * 65535);
}

// A lost step must not be hidden behind later steps that went out.
TEST(ReceiptCommands, MultiWriteCommandsStopAtTheFirstFailedWrite) {
  // The argument is how many writes get through. With 0, nothing is recorded and the call returns
  // 0.
  FlakyHandle feed(0);
  EXPECT_EQ(JX_Pos_FeedDot(feed.get(), 510), 0);
  EXPECT_TRUE(feed.Writes().empty());

  FlakyHandle underline(0);
  EXPECT_EQ(JX_Pos_SetTextUnderline(underline.get(), 1), 0);
  EXPECT_TRUE(underline.Writes().empty());

  // Both FF steps go out and the final 00 step fails; the call still reports failure, although
  // that step would feed no dots.
  FlakyHandle lastStep(2);
  EXPECT_EQ(JX_Pos_FeedDot(lastStep.get(), 510), 0);
  EXPECT_EQ(lastStep.Writes(), (std::vector<std::string>{"1B 4A FF", "1B 4A FF"}));
}

}  // namespace
}  // namespace rw::test
