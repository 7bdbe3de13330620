// The virtual printer reads every stream through one command table; every
// command the SDK can send must be in it, whole, or the printer would read
// the command's arguments as commands of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rollwise.h"
#include "sim/grammar/command_table.h"

namespace {

// Every third byte, from index 0, is 0xFF and the rest are 0x00. A row is 24 bytes, a multiple of
// 3, so each of the 3 rows repeats the same pattern. n passes all 72 bytes as the data size.
const std::vector<uint8_t> kPixels = [] {  // 24 x 3 grey, black and white stripes
  std::vector<uint8_t> p(24 * 3);
  for (size_t i = 0; i < p.size(); ++i) p[i] = i % 3 ? 0x00 : 0xFF;
  return p;
}();
// The closing 0 marks the end of the text, since the wide-text calls below take only this pointer
// and no length.
const uint16_t kWide[] = {'A', 0x4E2D, 0};  // "A" and U+4E2D

// Each case's output is walked from its first byte to its last, the same way the virtual printer
// reads it. Every command must measure as a known, whole shape, and the walk must end exactly at
// the buffer's end.
TEST(CommandTable, KnowsEveryCommandTheSdkSends) {
  // Two segments for the multi-line call, 0 to 50 and 100 to 200, paired by index.
  const int32_t starts[] = {0, 100}, ends[] = {50, 200};
  const uint8_t *px = kPixels.data();
  const int n = int(kPixels.size());
  struct Case {
    const char *name;
    // Each call's result is combined with bitwise &, and the total is expected to be 1. A 0 from
    // any call therefore clears the lowest bit and fails that check.
    std::function<int(JX_HANDLE)> send;
  } cases[] = {
      {"receipt settings",
       [](JX_HANDLE h) {
         // Bitwise & does not short-circuit, so every call in the chain runs and writes its bytes
         // even after one of them returns 0.
         return JX_Pos_ResetPrinter(h) & JX_Pos_PrintSelfTestPage(h) & JX_Pos_KickOutDrawer(h, 0, 25, 50) &
                JX_Pos_Beep(h, 2, 300) & JX_Pos_SetPrintDensity(h, 3) & JX_Pos_SetPrintSpeed(h, 80) &
                JX_Pos_SetAlignment(h, 1) & JX_Pos_SetTextLineHeight(h, 40) &
                JX_Pos_SetAsciiTextCharRightSpacing(h, 2) & JX_Pos_SetKanjiTextCharSpacing(h, 1, 2) &
                JX_Pos_SetAsciiTextFontType(h, 1) & JX_Pos_SetTextBold(h, 1) & JX_Pos_SetTextRotate(h, 1) &
                JX_Pos_SetTextUpsideDown(h, 1) & JX_Pos_SetTextWhiteOnBlack(h, 1) & JX_Pos_SetTextScale(h, 1, 2) &
                JX_Pos_SetTextUnderline(h, 2) & JX_Pos_SetCharacterSet(h, 15) & JX_Pos_SetCharacterCodepage(h, 16) &
                JX_Pos_SetMultiByteEncoding(h, 1) & JX_Pos_SetSingleByteMode(h) & JX_Pos_SetMultiByteMode(h);
       }},
      {"positions and paper",
       [](JX_HANDLE h) {
         // The negative relative positions check that signed arguments are measured as part of
         // their command and not read as commands of their own.
         return JX_Pos_SetHorizontalAbsolutePrintPosition(h, 100) & JX_Pos_SetHorizontalRelativePrintPosition(h, -16) &
                JX_Pos_SetVerticalAbsolutePrintPosition(h, 0x1004) & JX_Pos_SetVerticalRelativePrintPosition(h, 3) &
                JX_Pos_SetPrintAreaLeftMargin(h, 16) & JX_Pos_SetPrintAreaWidth(h, 500) &
                JX_Pos_SetMovementUnit(h, 203, 203) & JX_Pos_FeedLine(h, 3) & JX_Pos_FeedDot(h, 600) &
                JX_Pos_FullCutPaper(h) & JX_Pos_HalfCutPaper(h) & JX_Pos_FeedAndHalfCutPaper(h);
       }},
      {"text and lines",
       [&](JX_HANDLE h) {
         // Plain text mixes with commands here. The walk below steps over text one byte at a time,
         // because BeginsCommand rejects those bytes.
         return JX_Pos_PrintText(h, "Total\n") & JX_Pos_PrintTextInUTF8(h, kWide) & JX_Pos_PrintTextInGBK(h, kWide) &
                JX_Pos_PrintTextInShiftJIS(h, kWide) & JX_Pos_PrintHorizontalLine(h, 0x10, 0x0401) &
                JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 575, 3) &
                JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 2, starts, ends);
       }},
      {"barcodes and symbols",
       [](JX_HANDLE h) {
         // The barcode types, texts and QR variants here each produce a different argument layout,
         // which the table must measure in full.
         return JX_Pos_SetBarcodeUnitWidth(h, 2) & JX_Pos_SetBarcodeHeight(h, 80) &
                JX_Pos_SetBarcodeReadableTextPosition(h, 2) & JX_Pos_SetBarcodeReadableTextFontType(h, 1) &
                JX_Pos_PrintBarcode(h, 73, "{BABC") & JX_Pos_PrintBarcode(h, 4, "CODE39") &
                JX_Pos_PrintBarcode_Code128Auto(h, "AB123456") & JX_Pos_PrintQRCode(h, 0, 2, "https://example.com") &
                JX_Pos_PrintQRCodeUseEpsonCmd(h, 4, 1, "QR") &
                JX_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 0, 0, 2, 3, 1, 0, "PDF417") &
                JX_Pos_PrintDoubleQRCode(h, 3, 0, 0, 2, "left", 300, 0, 2, "right") &
                JX_Pos_PrintQRCodeUseImageCmd(h, "image", 0, 2, 1, 0);
       }},
      {"raster images", [&](JX_HANDLE h) {
         // The last argument takes each of 0, 1 and 2, the three compression modes, so all three
         // raster encodings pass through the table.
         return JX_Pos_PrintRasterImageFromPixels(h, px, n, 24, 3, 24, 3, 1, 0) &
                JX_Pos_PrintRasterImageFromPixels(h, px, n, 24, 3, 24, 3, 1, 1) &
                JX_Pos_PrintRasterImageFromPixels(h, px, n, 24, 3, 24, 3, 1, 2);
       }},
      {"page mode",
       [&](JX_HANDLE h) {
         // Page-mode drawing includes negative coordinates and an inline raster image, whose data
         // must be counted inside its command.
         return JX_Page_SelectPageModeEx(h, 203, 203, 0, 0, 384, 800) & JX_Page_SetPageDrawDirection(h, 1) &
                JX_Page_DrawText(h, -2, 10, "ABC") & JX_Page_DrawTextInUTF8(h, 0, 40, kWide) &
                JX_Page_DrawBarcode(h, 0, 100, 73, "{B123") & JX_Page_DrawQRCode(h, -3, -3, 0, 1, "page") &
                JX_Page_DrawRasterImageFromPixels(h, 10, 10, px, n, 24, 3, 24, 3, 1) &
                JX_Page_DrawRect(h, 10, 20, 100, 50, 1) & JX_Page_DrawBox(h, 0, 0, 100, 50, 2, 1) &
                JX_Page_PrintPage(h) & JX_Page_ClearPage(h) & JX_Page_ExitPageMode(h);
       }},
      {"label mode",
       [&](JX_HANDLE h) {
         // Label mode sends its image twice, with last arguments 0 and 2, and adds a PDF417
         // symbol. Their headers and data lengths must all measure whole.
         return JX_Label_EnableLabelMode(h) & JX_Label_CalibrateLabel(h) & JX_Label_PageBegin(h, 0, 0, 400, 240, 1) &
                JX_Label_DrawText(h, 10, 10, 24, 0x1100, "label") & JX_Label_DrawTextInGBK(h, 0, 40, 24, 0, kWide) &
                JX_Label_DrawBarcode(h, 10, 80, 73, 2, 2, 60, 0, "{B123") &
                JX_Label_DrawQRCode(h, 200, 10, 0, 2, 4, 0, "qr") &
                JX_Label_DrawPDF417Code(h, 10, 150, 2, 3, 2, 0, 0, "pdf") & JX_Label_DrawRect(h, 0, 0, 10, 10, 1) &
                JX_Label_DrawBox(h, 0, 0, 100, 50, 2, 1) & JX_Label_DrawLine(h, 0, 0, 100, 50, 1, 1) &
                JX_Label_DrawImageFromPixels(h, 5, 5, px, n, 24, 3, 24, 3, 1, 0) &
                JX_Label_DrawImageFromPixels(h, 5, 5, px, n, 24, 3, 24, 3, 1, 2) & JX_Label_PagePrint(h, 1) &
                JX_Label_FeedLabel(h) & JX_Label_FeedPaperToTearPosition(h) & JX_Label_BackPaperToPrintPosition(h) &
                JX_Label_DisableLabelMode(h);
       }},
      {"black mark, status and settings", [](JX_HANDLE h) {
         // Black-mark, buffer, error and settings commands, including the Wi-Fi credentials, whose
         // text bytes are part of the command's arguments.
         return JX_BlackMark_EnableBlackMarkMode(h) & JX_BlackMark_DisableBlackMarkMode(h) &
                JX_BlackMark_SetBlackMarkMaxFindLength(h, 0x0410) & JX_BlackMark_FindNextBlackMark(h) &
                JX_BlackMark_SetBlackMarkPaperPrintPosition(h, -16) & JX_BlackMark_SetBlackMarkPaperCutPosition(h, 16) &
                JX_BlackMark_FullCutBlackMarkPaper(h) & JX_BlackMark_HalfCutBlackMarkPaper(h) &
                JX_Printer_ClearPrinterBuffer(h) & JX_Printer_ClearPrinterError(h) &
                JX_Settings_Hardware_SetPrintSpeed(h, 5) & JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "net", "secret");
       }},
  };
  // Each case writes into a fresh buffer, so a command left open by one case cannot swallow the
  // next case's bytes.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // 1 << 20 is 1,048,576 bytes, which is plenty for any single case.
    JX_HANDLE h = JX_Port_OpenMemoryBuffer(1 << 20);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    EXPECT_EQ(c.send(h), 1);
    // Only the bytes the calls wrote are walked; the length, not the capacity, bounds the walk.
    const uint8_t *bytes = JX_Port_GetMemoryBufferDataPointer(h);
    const size_t size = size_t(JX_Port_GetMemoryBufferDataLength(h));
    size_t at = 0;
    while (at < size) {
      // A byte that begins no command is taken as text and stepped over on its own.
      if (!rwsim::BeginsCommand(bytes[at])) {
        ++at;  // text
        continue;
      }
      // MeasureCommand sees everything left in the buffer. Anything but kCommand, such as kNeed
      // when the buffer ends mid-command, fails the assertion and shows the offset and the byte
      // after the introducer.
      const rwsim::Measured m = rwsim::MeasureCommand(bytes + at, size - at);
      ASSERT_EQ(m.kind, rwsim::Measured::kCommand) << "at " << at << ", byte " << int(bytes[at + 1]);
      EXPECT_EQ(m.shape->fault, nullptr) << m.shape->name;
      // The command must reach its own end and not be cut off by a limit, as barcode text without
      // its closing 00 would be.
      EXPECT_FALSE(m.unterminated) << m.shape->name;
      // The walk jumps over the whole measured command, so argument bytes are never tested as
      // command starts.
      at += m.length;
    }
    JX_Port_Close(h);
  }
}

}  // namespace
