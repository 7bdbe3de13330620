// The label language, byte for byte.
#include "printer/receipt_test_support.h"

using namespace rw::test;

namespace {

// Checks each label-mode call against the exact bytes it sends, and checks that bad texts, buffers
// and dead handles send nothing. LabelCases holds the command rows that both the byte test and the
// dead-handle test use. kZhong is the single character U+4E2D, passed through each text encoding,
// so those rows differ only in the encoded bytes before the trailing 00. The last test shows that
// the barcode call's position command is a separate write from the label command.
const uint16_t kZhong[] = {0x4E2D, 0};

// Numbers go out low byte first and are cut to their field. The rect 10, 20, 100, 50 sends right
// 110 (6E) and bottom 70 (46). The line values 0x10003 and 0x101 keep their low 16 and 8 bits, 03
// 00 and 01. 0xFFFF plus width 2 wraps to 01 00.
std::vector<CommandCase> LabelCases() {
  return {
      {"mode on", [](JX_HANDLE h) { return JX_Label_EnableLabelMode(h); }, {"1F 28 4C 01 00 31"}},
      {"mode off", [](JX_HANDLE h) { return JX_Label_DisableLabelMode(h); }, {"1F 28 4C 01 00 00"}},
      {"calibrate", [](JX_HANDLE h) { return JX_Label_CalibrateLabel(h); }, {"1F 63"}},
      {"feed", [](JX_HANDLE h) { return JX_Label_FeedLabel(h); }, {"1A 0C 30"}},
      {"tear", [](JX_HANDLE h) { return JX_Label_FeedPaperToTearPosition(h); }, {"1A 0C 00"}},
      {"back", [](JX_HANDLE h) { return JX_Label_BackPaperToPrintPosition(h); }, {"1A 0C FF"}},
      {"page begin", [](JX_HANDLE h) { return JX_Label_PageBegin(h, 0, 0, 384, 240, 0); },
       {"1A 5B 01 00 00 00 00 80 01 F0 00 00"}},
      {"page print", [](JX_HANDLE h) { return JX_Label_PagePrint(h, 0x102); }, {"1A 4F 01 02"}},
      {"text", [](JX_HANDLE h) { return JX_Label_DrawText(h, 8, 16, 24, 0, "AB"); },
       {"1A 54 01 08 00 10 00 18 00 00 00 41 42 00"}},
      {"text bytes with a zero inside", [](JX_HANDLE h) { return JX_Label_DrawTextInBytes(h, 1, 2, 3, 4, "A\0B", 3); },
       {"1A 54 01 01 00 02 00 03 00 04 00 41 00 42 00"}},
      {"text GBK", [](JX_HANDLE h) { return JX_Label_DrawTextInGBK(h, 0, 0, 0, 0, kZhong); },
       {"1A 54 01 00 00 00 00 00 00 00 00 D6 D0 00"}},
      {"text UTF-8", [](JX_HANDLE h) { return JX_Label_DrawTextInUTF8(h, 0, 0, 0, 0, kZhong); },
       {"1A 54 01 00 00 00 00 00 00 00 00 E4 B8 AD 00"}},
      {"text BIG5", [](JX_HANDLE h) { return JX_Label_DrawTextInBIG5(h, 0, 0, 0, 0, kZhong); },
       {"1A 54 01 00 00 00 00 00 00 00 00 A4 A4 00"}},
      {"text Shift-JIS", [](JX_HANDLE h) { return JX_Label_DrawTextInShiftJIS(h, 0, 0, 0, 0, kZhong); },
       {"1A 54 01 00 00 00 00 00 00 00 00 92 86 00"}},
      {"text EUC-KR", [](JX_HANDLE h) { return JX_Label_DrawTextInEUCKR(h, 0, 0, 0, 0, kZhong); },
       {"1A 54 01 00 00 00 00 00 00 00 00 F1 E9 00"}},
      {"barcode with readable position",
       [](JX_HANDLE h) { return JX_Label_DrawBarcode(h, 10, 20, 1, 2, 3, 4, 5, "12"); },
       {"1D 48 02", "1A 30 00 0A 00 14 00 01 03 04 05 31 32 00"}},
      {"barcode alone", [](JX_HANDLE h) { return JX_Label_DrawBarcode_NoSetPosition(h, 10, 20, 1, 3, 4, 5, "12"); },
       {"1A 30 00 0A 00 14 00 01 03 04 05 31 32 00"}},
      {"QR text", [](JX_HANDLE h) { return JX_Label_DrawQRCode(h, 5, 6, 1, 2, 3, 4, "Q"); },
       {"1A 31 00 01 02 05 00 06 00 03 04 51 00"}},
      {"QR bytes", [](JX_HANDLE h) { return JX_Label_DrawQRCodeInBytes(h, 5, 6, 1, 2, 3, 4, "\x01\x00\x02", 3); },
       {"1A 31 00 01 02 05 00 06 00 03 04 01 00 02 00"}},
      {"QR UTF-8", [](JX_HANDLE h) { return JX_Label_DrawQRCodeInUTF8(h, 0, 0, 0, 0, 0, 0, kZhong); },
       {"1A 31 00 00 00 00 00 00 00 00 00 E4 B8 AD 00"}},
      {"PDF417 sends s3 before s2", [](JX_HANDLE h) { return JX_Label_DrawPDF417Code(h, 1, 2, 1, 2, 3, 4, 5, "P"); },
       {"1A 31 01 01 03 02 01 00 02 00 04 05 50 00"}},
      {"rect", [](JX_HANDLE h) { return JX_Label_DrawRect(h, 10, 20, 100, 50, 1); },
       {"1A 2A 00 0A 00 14 00 6E 00 46 00 01"}},
      {"box", [](JX_HANDLE h) { return JX_Label_DrawBox(h, 10, 20, 100, 50, 2, 1); },
       {"1A 26 01 0A 00 14 00 6E 00 46 00 02 00 01"}},
      {"line", [](JX_HANDLE h) { return JX_Label_DrawLine(h, 1, 2, 300, 4, 0x10003, 0x101); },
       {"1A 5C 01 01 00 02 00 2C 01 04 00 03 00 01"}},
      {"corners wrap at 16 bits", [](JX_HANDLE h) { return JX_Label_DrawRect(h, 0xFFFF, 0, 2, 0x7FFFFFFF, 0); },
       {"1A 2A 00 FF FF 00 00 01 00 FF FF 00"}},
  };
}

// The row with readable position expects two writes: 1D 48 02 first, then the label command.
TEST(LabelMode, CommandsAreSentByteForByte) { ExpectCommands(LabelCases()); }

TEST(LabelMode, DeadHandlesAreRefused) { ExpectDeadHandlesRefused(LabelCases()); }

TEST(LabelMode, BadTextsAndBuffersSendNothing) {
  // U+AC00 has no BIG5 code, so the BIG5 row fails in conversion.
  const uint16_t hangul[] = {0xAC00, 0};
  ExpectRefused({
      {"null text", [](JX_HANDLE h) { return JX_Label_DrawText(h, 0, 0, 0, 0, nullptr); }, {}},
      {"null wide text", [](JX_HANDLE h) { return JX_Label_DrawTextInGBK(h, 0, 0, 0, 0, nullptr); }, {}},
      {"unconvertible", [&](JX_HANDLE h) { return JX_Label_DrawTextInBIG5(h, 0, 0, 0, 0, hangul); }, {}},
      {"negative length", [](JX_HANDLE h) { return JX_Label_DrawTextInBytes(h, 0, 0, 0, 0, "A", -1); }, {}},
      {"null data", [](JX_HANDLE h) { return JX_Label_DrawQRCodeInBytes(h, 0, 0, 0, 0, 0, 0, nullptr, 3); }, {}},
      {"null barcode", [](JX_HANDLE h) { return JX_Label_DrawBarcode(h, 0, 0, 0, 0, 0, 0, 0, nullptr); }, {}},
      {"null QR", [](JX_HANDLE h) { return JX_Label_DrawQRCode(h, 0, 0, 0, 0, 0, 0, nullptr); }, {}},
      {"null PDF417", [](JX_HANDLE h) { return JX_Label_DrawPDF417Code(h, 0, 0, 0, 0, 0, 0, 0, nullptr); }, {}},
  });
}

// The readable-text position goes out through the receipt printer even when
// the label command after it fails.
TEST(LabelMode, BarcodeSendsItsPositionEvenWhenTheLabelCommandFails) {
  // Built with 1, the handle takes one write and fails the next, so the call returns 0 after its
  // first command has gone out.
  FlakyHandle flaky(1);
  EXPECT_EQ(JX_Label_DrawBarcode(flaky.get(), 0, 0, 1, 2, 3, 4, 5, "9"), 0);
  // Only the readable-text position is recorded; the label command never arrives.
  EXPECT_EQ(flaky.Writes(), std::vector<std::string>{"1D 48 02"});
}

}  // namespace
