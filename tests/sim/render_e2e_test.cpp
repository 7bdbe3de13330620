// Printing through the SDK to the virtual printer over TCP and reading back
// what it rendered: the commands the library builds must land where their
// callers asked, as the printer's own engine understands them.
#include <rollwise.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "render_test_support.h"
#include "tests/support/vprinter_process.h"

namespace {

using namespace rendertest;

// A bit image of `width` dots (not a multiple of 8, so the padding bits
// matter) with the test noise, and the same bits as the SDK's format 1.
struct Bits {
  // Whole bytes per row, so the last byte of a row may hold bits beyond width.
  Image image;
  // The dot count that matters; bits past it in each row are padding.
  int width;
};
// (width + 7) / 8 rounds up to whole bytes: 203 dots give 26 bytes, which is 208 dots. keep is
// then 3, and 0xFF >> 3 = 0x1F sets the 5 padding bits after the 3 kept, counting from the most
// significant bit.
Bits NoiseBits(int width, int rows) {
  Image image = TestImage((width + 7) / 8, rows);
  const int keep = width % 8;
  if (keep)
    for (int y = 0; y < rows; ++y) {
      // Black padding in the source: the printer must never see it.
      char &last = image.bits[size_t(y) * image.bytesPerRow + image.bytesPerRow - 1];
      last = char(uint8_t(last) | (0xFF >> keep));
    }
  return {image, width};
}

// The image as the printer must draw it: the padding cleared.
Image Cleared(const Bits &bits) {
  // The reverse of the padding step: with keep 3, 0xFF << 5 is 0x1FE0 as an int, and the uint8_t
  // cast keeps 0xE0, the 3 real bits. When width is a multiple of 8, keep is 0 and nothing
  // changes.
  Image image = bits.image;
  const int keep = bits.width % 8;
  if (keep)
    for (int y = 0; y < image.rows; ++y) {
      char &last = image.bits[size_t(y) * image.bytesPerRow + image.bytesPerRow - 1];
      last = char(uint8_t(last) & uint8_t(0xFF << (8 - keep)));
    }
  return image;
}

// Wide text literals as the library takes them.
const uint16_t *W(const char16_t *text) { return reinterpret_cast<const uint16_t *>(text); }

const uint8_t *Data(const Image &image) { return reinterpret_cast<const uint8_t *>(image.bits.data()); }

// A virtual printer rendering into a fresh folder, and a TCP handle to it.
class RenderE2E : public testing::Test {
 protected:
  // Each test gets a fresh output folder, kept alive by guard_, and its own printer process. The
  // TCP handle is opened with last argument 0; the file-capture test reopens it with 1 for status
  // push mode.
  void SetUp() override {
    dir_ = FreshDir();
    guard_ = FreshDirGuard(dir_);
    printer_ = std::make_unique<rwtest::VPrinterProcess>(std::vector<std::string>{"--out", dir_});
    ASSERT_TRUE(printer_->Ready());
    handle_ = JX_Port_OpenTcp(nullptr, "127.0.0.1", printer_->TcpPort(), 3000, 0);
    ASSERT_NE(handle_, nullptr) << rollwise_last_error_message();
  }
  // handle_ can be replaced during a test, so only the current handle is closed, and only when it
  // is set.
  void TearDown() override {
    if (handle_) JX_Port_Close(handle_);
  }

  // Waits until the printer has printed everything sent so far and returns
  // the job lines that came out of it since the last call.
  std::vector<std::string> Jobs(size_t expected) {
    // The print-result query waits until everything sent has been printed, so the job lines are
    // already on their way.
    EXPECT_EQ(JX_Pos_QueryPrintResult(handle_, 5000), 1);
    std::vector<std::string> jobs;
    // Up to 50 rounds of MoreLines(20), stopping as soon as the expected number of job lines has
    // arrived.
    for (int tries = 0; tries < 50 && jobs.size() < expected; ++tries)
      for (auto &line : printer_->MoreLines(20))
        if (line.rfind("{\"job\"", 0) == 0) jobs.push_back(line);
    EXPECT_EQ(jobs.size(), expected);
    // Each job's skipped field must read "["; a job reporting anything else fails, and the whole
    // job line is shown.
    for (const auto &job : jobs) EXPECT_EQ(Field(job, "skipped"), "[") << job;
    return jobs;
  }
  Picture Only(const std::vector<std::string> &jobs) {
    // Anything but exactly one job gives an empty Picture, so the later size checks fail instead
    // of indexing past the end.
    return jobs.size() == 1 ? ReadPng(Field(jobs[0], "file")) : Picture{};
  }

  std::string dir_;
  std::shared_ptr<const std::string> guard_;
  std::unique_ptr<rwtest::VPrinterProcess> printer_;
  JX_HANDLE handle_ = nullptr;
};

TEST_F(RenderE2E, TextLandsWhereTheCommandsPutIt) {
  JX_HANDLE h = handle_;
  ASSERT_EQ(JX_Pos_ResetPrinter(h), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 0: x 0
  ASSERT_EQ(JX_Pos_SetAlignment(h, 1), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 1: centred
  ASSERT_EQ(JX_Pos_SetAlignment(h, 2), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 2: flush right
  ASSERT_EQ(JX_Pos_SetAlignment(h, 0), 1);
  // An absolute 100 followed by a relative -30 puts the glyph at x 70.
  ASSERT_EQ(JX_Pos_SetHorizontalAbsolutePrintPosition(h, 100), 1);
  ASSERT_EQ(JX_Pos_SetHorizontalRelativePrintPosition(h, -30), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 3: x 70
  ASSERT_EQ(JX_Pos_SetTextLineHeight(h, 60), 1);
  // Doubling both scales fills a 24 x 48 cell, which holds four times the plain glyph's ink.
  ASSERT_EQ(JX_Pos_SetTextScale(h, 1, 1), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 4 at y 128: 24 x 48
  ASSERT_EQ(JX_Pos_SetTextScale(h, 0, 0), 1);
  ASSERT_EQ(JX_Pos_SetTextLineHeight(h, 32), 1);
  ASSERT_EQ(JX_Pos_SetTextBold(h, 1), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 5 at y 188: bold
  ASSERT_EQ(JX_Pos_SetTextBold(h, 0), 1);
  ASSERT_EQ(JX_Pos_SetTextWhiteOnBlack(h, 1), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 6 at y 220: reversed
  ASSERT_EQ(JX_Pos_SetTextWhiteOnBlack(h, 0), 1);
  ASSERT_EQ(JX_Pos_PrintTextInGBK(h, W(u"\u65E5\n")), 1);   // line 7 at y 252: one full-width cell
  ASSERT_EQ(JX_Pos_PrintTextInUTF8(h, W(u"\u65E5\n")), 1);  // line 8 at y 284: the same glyph
  ASSERT_EQ(JX_Pos_FeedDot(h, 40), 1);
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);  // line 9 at y 356
  ASSERT_EQ(JX_Pos_FullCutPaper(h), 1);
  const Picture p = Only(Jobs(1));
  ASSERT_EQ(p.width, 576);
  EXPECT_EQ(p.height, 388);

  // The plain glyph of line 0 is the reference for the others.
  const int glyph = p.Count(0, 0, 12, 24);
  // At least 21 dots of ink, so the equalities below compare a real glyph and not two blanks.
  ASSERT_GT(glyph, 20);
  // row counts ink across the full 576-dot width of a band, 32 dots tall unless a height is given.
  const auto row = [&](int top, int height = 32) { return p.Count(0, top, 576, top + height); };
  EXPECT_EQ(row(0), glyph);
  struct Cell {
    const char *name;
    int x, y;
  } cells[] = {{"centred", (576 - 12) / 2, 32}, {"right", 576 - 12, 64}, {"absolute then relative", 70, 96}};
  for (const Cell &c : cells) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.Count(c.x, c.y, c.x + 12, c.y + 24), glyph);
    // A band total equal to the glyph means there is no ink anywhere on that line outside the
    // cell.
    EXPECT_EQ(row(c.y), glyph) << "ink outside the cell";
    // Dot for dot, each shifted glyph must match the one at the origin.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(p.Black(c.x + x, c.y + y), p.Black(x, y));
  }
  EXPECT_EQ(p.Count(0, 128, 24, 176), 4 * glyph) << "double width and height";
  EXPECT_EQ(row(128, 60), 4 * glyph) << "a 60-dot line";
  // The bold cell is measured 13 dots wide. It must hold more ink than the plain glyph, and the
  // band total shows there is none beyond it.
  EXPECT_GT(p.Count(0, 188, 13, 212), glyph) << "bold";
  EXPECT_EQ(row(188), p.Count(0, 188, 13, 212));
  // The reversed cell's ink is its 288 dots minus the glyph's dots.
  EXPECT_EQ(p.Count(0, 220, 12, 244), 12 * 24 - glyph) << "white on black";
  // One full-width cell is 24 x 24. The UTF-8 copy below must be the same glyph, dot for dot.
  const int wide = p.Count(0, 252, 24, 276);
  EXPECT_GT(wide, 40) << "GBK text";
  EXPECT_EQ(row(252), wide);
  EXPECT_EQ(p.Count(0, 284, 24, 308), wide) << "UTF-8 text";
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(p.Black(x, 284 + y), p.Black(x, 252 + y));
  EXPECT_EQ(row(316, 40), 0) << "the dot feed";
  EXPECT_EQ(p.Count(0, 356, 12, 380), glyph);
}

// 203 dots at 26 bytes per row leave 3 real bits in each last byte. Each compression is printed
// and cut separately, giving three jobs in the same order.
TEST_F(RenderE2E, RasterImagesComeBackBitExact) {
  const Bits bits = NoiseBits(203, 300);  // blocks of 24 and of 255 rows, a partial last byte
  const Image expected = Cleared(bits);
  for (int compression : {0, 1, 2}) {
    // Sends the padded bits with width 203 and 26 bytes per row, so only the width tells the
    // printer where the real dots end.
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, Data(bits.image), int(bits.image.bits.size()), bits.width,
                                                bits.image.rows, bits.image.bytesPerRow, 1, 0, compression),
              1);
    ASSERT_EQ(JX_Pos_FullCutPaper(handle_), 1);
  }
  const auto jobs = Jobs(3);
  ASSERT_EQ(jobs.size(), 3u);
  for (int compression : {0, 1, 2}) {
    SCOPED_TRACE("compression " + std::to_string(compression));
    // The jobs come back in sending order, so the index equals the compression used.
    const Picture p = ReadPng(Field(jobs[size_t(compression)], "file"));
    EXPECT_EQ(p.height, expected.rows);
    EXPECT_EQ(WrongDots(p, expected, 0, 0), 0);
    // The total black count matching the image shows there are no stray dots outside it.
    EXPECT_EQ(p.Count(0, 0, p.width, p.height), BlackDots(expected)) << "dots outside the image";
  }
}

// Alternating cells 8 dots wide and 5 rows tall, each either 0 or 255. Since no value lies in
// between, every binarization must yield the same black and white.
TEST_F(RenderE2E, GreyPicturesArePrintedAsTheirThreshold) {
  // Black and white grey values come through every binarization unchanged.
  const int width = 64, height = 40;
  std::vector<uint8_t> grey(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey[size_t(y) * width + x] = ((x / 8 + y / 5) % 2) ? 0 : 255;
  // All three images go into one job, stacked, so the picture is 3 x 40 = 120 rows.
  for (int binarization : {0, 1, 2})
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(handle_, grey.data(), int(grey.size()), width, height, width, 3,
                                                binarization, 0),
              1);
  ASSERT_EQ(JX_Pos_FullCutPaper(handle_), 1);
  const Picture p = Only(Jobs(1));
  ASSERT_EQ(p.height, 3 * height);
  int wrong = 0;
  for (int y = 0; y < 3 * height; ++y)
    for (int x = 0; x < 576; ++x)
      wrong += p.Black(x, y) != (x < width && grey[size_t(y % height) * width + x] == 0);
  EXPECT_EQ(wrong, 0);
}

class RenderE2ESymbols : public RenderE2E {
 protected:
  // The skip happens before the base SetUp, so no printer is started when the decoder is missing.
  void SetUp() override {
    if (!HaveZbar()) GTEST_SKIP() << "zbarimg is not installed";
    RenderE2E::SetUp();
  }
  // Prints each symbol on its own receipt and decodes each receipt.
  std::vector<std::vector<std::string>> Decode(const std::vector<std::function<int(JX_HANDLE)>> &symbols) {
    for (const auto &print : symbols) {
      EXPECT_EQ(JX_Pos_SetAlignment(handle_, 1), 1);
      EXPECT_EQ(JX_Pos_FeedDot(handle_, 40), 1);
      EXPECT_EQ(print(handle_), 1);
      EXPECT_EQ(JX_Pos_FeedDot(handle_, 40), 1);
      EXPECT_EQ(JX_Pos_FullCutPaper(handle_), 1);
    }
    std::vector<std::vector<std::string>> decoded;
    for (const auto &job : Jobs(symbols.size())) decoded.push_back(Zbar(Field(job, "file")));
    return decoded;
  }
};

// For EAN-13 and EAN-8 the decoder reports the check digit the printer appended. For 590123412345,
// the weighted sum 83 gives 7; for 9638507, the sum 86 gives 4. The two leading characters of the
// Code 128 texts do not appear in the decoded result.
TEST_F(RenderE2ESymbols, BarcodesDecodeToThePrintedText) {
  ASSERT_EQ(JX_Pos_SetBarcodeUnitWidth(handle_, 2), 1);
  ASSERT_EQ(JX_Pos_SetBarcodeHeight(handle_, 80), 1);
  struct Case {
    std::function<int(JX_HANDLE)> print;
    std::string decoded;
  } cases[] = {
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 73, "{BRollwise-42"); }, "CODE-128:Rollwise-42"},
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode_Code128Auto(h, "R-20240518-0042"); }, "CODE-128:R-20240518-0042"},
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 67, "590123412345"); }, "EAN-13:5901234123457"},
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 68, "9638507"); }, "EAN-8:96385074"},
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 69, "ROLL-7"); }, "CODE-39:ROLL-7"},
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 70, "12345678"); }, "I2/5:12345678"},
      {[](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 72, "ROLL93"); }, "CODE-93:ROLL93"},
  };
  std::vector<std::function<int(JX_HANDLE)>> prints;
  for (const Case &c : cases) prints.push_back(c.print);
  const auto decoded = Decode(prints);
  // One decoded list per case; each must hold exactly the one expected reading.
  ASSERT_EQ(decoded.size(), std::size(cases));
  for (size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i], std::vector<std::string>{cases[i].decoded});
}

TEST_F(RenderE2ESymbols, QrCodesDecodeFromEveryWayOfPrintingThem) {
  const std::string text = "https://example.com/r/0042?s=rollwise";
  ASSERT_EQ(JX_Pos_SetBarcodeUnitWidth(handle_, 4), 1);
  const auto decoded = Decode({
      [&](JX_HANDLE h) { return JX_Pos_PrintQRCode(h, 0, 2, text.c_str()); },
      [&](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseEpsonCmd(h, 5, 3, text.c_str()); },
      [&](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseImageCmd(h, text.c_str(), 0, 4, 2, 0); },
      [&](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseImageCmd(h, text.c_str(), 0, 4, 4, 1); },
      [&](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseImageCmd(h, text.c_str(), 5, 3, 1, 2); },
      [&](JX_HANDLE h) { return JX_Pos_PrintDoubleQRCode(h, 4, 40, 0, 1, "left", 320, 0, 3, "right"); },
  });
  ASSERT_EQ(decoded.size(), 6u);
  // The first five ways print the same text, and each must read back exactly once.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(decoded[i], std::vector<std::string>{"QR-Code:" + text}) << "way " << i;
  // The double code yields two readings in no fixed order, so they are sorted before comparing.
  auto two = decoded[5];
  std::sort(two.begin(), two.end());
  EXPECT_EQ(two, (std::vector<std::string>{"QR-Code:left", "QR-Code:right"}));
}

TEST_F(RenderE2ESymbols, QrCodeByImageHasTheAskedModuleSize) {
  // Version 1 (21 modules) at 3 dots per module; the picture starts at the
  // left edge, so the finder pattern sits at (0, 0).
  ASSERT_EQ(JX_Pos_PrintQRCodeUseImageCmd(handle_, "AB", 1, 3, 1, 0), 1);
  ASSERT_EQ(JX_Pos_FullCutPaper(handle_), 1);
  const auto jobs = Jobs(1);
  const Picture p = Only(jobs);
  // 21 modules at 3 dots give 63 dots both down and across.
  EXPECT_EQ(p.height, 63);
  EXPECT_EQ(p.Ink().x1, 63);
  // The finder's black modules are its 24-module ring plus its 3 x 3 centre, 33 modules of 9 dots
  // each.
  EXPECT_EQ(p.Count(0, 0, 21, 21), (24 + 9) * 9) << "finder: 7 x 7 modules of 3 x 3 dots";
  EXPECT_EQ(Zbar(Field(jobs[0], "file")), std::vector<std::string>{"QR-Code:AB"});
}

// The layout checks below read an x of -2 as centred and -3 as flush right in the 384-dot area,
// and a y of -1 as the top and -3 as the bottom.
TEST_F(RenderE2E, PageTicketMatchesItsLayout) {
  JX_HANDLE h = handle_;
  const Bits bits = NoiseBits(45, 16);
  const Image graphic = Cleared(bits);
  ASSERT_EQ(JX_Page_SelectPageModeEx(h, 0, 0, 0, 0, 384, 600), 1);
  ASSERT_EQ(JX_Page_DrawText(h, -2, 10, "ABC"), 1);
  ASSERT_EQ(JX_Page_DrawText(h, -3, -1, "ABC"), 1);
  ASSERT_EQ(JX_Page_DrawRect(h, 10, 100, 100, 50, 1), 1);
  ASSERT_EQ(JX_Page_DrawBox(h, 200, 100, 100, 50, 2, 1), 1);
  ASSERT_EQ(JX_Page_DrawBarcode(h, 40, 200, 73, "{B12345"), 1);
  ASSERT_EQ(JX_Page_DrawQRCode(h, -3, 300, 0, 2, "page mode QR"), 1);
  ASSERT_EQ(JX_Page_DrawRasterImageFromPixels(h, 250, 400, Data(bits.image), int(bits.image.bits.size()), bits.width,
                                              bits.image.rows, bits.image.bytesPerRow, 1, 0),
            1);
  ASSERT_EQ(JX_Page_DrawTextInGBK(h, -2, -3, W(u"\u65E5\u65E5")), 1);
  ASSERT_EQ(JX_Page_PrintPage(h), 1);
  ASSERT_EQ(JX_Page_ExitPageMode(h), 1);
  const auto jobs = Jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Field(jobs[0], "kind"), "page");
  const Picture p = Only(jobs);
  ASSERT_EQ(p.width, 576);
  ASSERT_EQ(p.height, 600);

  // "ABC" is three 12-dot cells, 36 dots, so centred in 384 it spans 174 to 210.
  EXPECT_GT(p.Count(174, 10, 210, 34), 60) << "text centred 10 dots from the top";
  EXPECT_EQ(p.Count(150, 0, 174, 60) + p.Count(210, 0, 340, 60), 0);
  EXPECT_GT(p.Count(348, 0, 384, 24), 60) << "text flush right at the top";
  EXPECT_EQ(p.Count(340, 24, 576, 60), 0);

  // The count equals the full 100 x 50 both in the rectangle and in one dot more all round, so the
  // fill stops exactly at its edges.
  EXPECT_EQ(p.Count(10, 100, 110, 150), 100 * 50) << "filled rectangle";
  EXPECT_EQ(p.Count(9, 99, 111, 151), 100 * 50);
  // A 2-dot border leaves a blank 96 x 46 inside.
  EXPECT_EQ(p.Count(200, 100, 300, 150), 100 * 50 - 96 * 46) << "box with a 2-dot border";
  EXPECT_EQ(p.Count(199, 99, 301, 151), 100 * 50 - 96 * 46);

  // The first bar is 2 dots wide, the unit width after the reset, and 60 dots tall.
  EXPECT_EQ(p.Count(40, 200, 42, 260), 2 * 60) << "the first bar at (40, 200), 60 dots tall";
  EXPECT_EQ(p.Count(0, 190, 384, 200), 0) << "nothing above the bars";
  EXPECT_GT(p.Count(40, 260, 200, 284), 0) << "readable text below";

  // Version 1 (21 modules) holds 12 bytes at level M; unit width 2 after the reset.
  EXPECT_EQ(p.Count(384 - 42, 300, 384 - 42 + 14, 314), 14 * 14 - 10 * 10 + 6 * 6) << "QR flush right at y 300";
  EXPECT_EQ(p.Count(0, 290, 384, 300), 0);
  EXPECT_EQ(p.Ink().x1, 384) << "QR's right column at the area's edge";

  // 45 dots round up to 6 bytes, which is 48 dots, hence the 298 edge. The 16 rows span 400 to
  // 416, and the bands just above and below stay blank.
  EXPECT_EQ(WrongDots(p, graphic, 250, 400), 0) << "page graphics bit-exact with its top at 400";
  EXPECT_EQ(p.Count(250, 380, 298, 400) + p.Count(250, 416, 298, 430), 0);

  // Two 24-dot cells, 48 dots centred in 384, span 168 to 216, with the bottom 24 rows ending at
  // 600.
  EXPECT_GT(p.Count(168, 576, 216, 600), 80) << "two full-width cells centred on the bottom";
  EXPECT_EQ(p.Count(0, 560, 168, 600) + p.Count(216, 560, 576, 600), 0);

  if (HaveZbar()) {
    auto found = Zbar(Field(jobs[0], "file"));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"CODE-128:12345", "QR-Code:page mode QR"}));
  }
}

// A 576 x 400 label. Each element is checked at its own coordinates, with blank margins around it.
TEST_F(RenderE2E, LabelMatchesItsLayout) {
  JX_HANDLE h = handle_;
  const Bits plainBits = NoiseBits(21, 20), codedBits = NoiseBits(30, 30);
  const Image plain = Cleared(plainBits), coded = Cleared(codedBits);
  ASSERT_EQ(JX_Label_EnableLabelMode(h), 1);
  ASSERT_EQ(JX_Label_PageBegin(h, 0, 0, 576, 400, 0), 1);
  // Two 12 x 24 cells from (8, 16) end at x 32.
  ASSERT_EQ(JX_Label_DrawText(h, 8, 16, 24, 0, "AB"), 1);
  ASSERT_EQ(JX_Label_DrawTextInUTF8(h, 8, 48, 24, 0, W(u"\u65E5")), 1);
  ASSERT_EQ(JX_Label_DrawRect(h, 200, 20, 100, 50, 1), 1);
  // A 3-dot outline leaves a blank 94 x 44 inside.
  ASSERT_EQ(JX_Label_DrawBox(h, 10, 100, 100, 50, 3, 1), 1);
  // The line runs from x 10 to x 300 inclusive, which is 291 dots, and is 4 dots thick, hence the
  // 301 bound.
  ASSERT_EQ(JX_Label_DrawLine(h, 10, 200, 300, 200, 4, 1), 1);
  // With 4-dot modules the finder spans 28 dots, so its 33 black modules hold 16 dots each.
  ASSERT_EQ(JX_Label_DrawQRCode(h, 300, 100, 0, 2, 4, 0, "label QR"), 1);
  ASSERT_EQ(JX_Label_DrawBarcode(h, 20, 250, 73, 2, 2, 60, 0, "{Blabel"), 1);
  // The plain image, 21 x 20, ends at row 30. The image with last argument 2, 30 x 30, ends at row
  // 40; the blank checks below start at those rows.
  ASSERT_EQ(JX_Label_DrawImageFromPixels(h, 400, 10, Data(plainBits.image), int(plainBits.image.bits.size()),
                                         plainBits.width, plainBits.image.rows, plainBits.image.bytesPerRow, 1, 0, 0),
            1);
  ASSERT_EQ(JX_Label_DrawImageFromPixels(h, 450, 10, Data(codedBits.image), int(codedBits.image.bits.size()),
                                         codedBits.width, codedBits.image.rows, codedBits.image.bytesPerRow, 1, 0, 2),
            1);
  ASSERT_EQ(JX_Label_PagePrint(h, 1), 1);
  ASSERT_EQ(JX_Label_DisableLabelMode(h), 1);
  const auto jobs = Jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Field(jobs[0], "kind"), "label");
  const Picture p = Only(jobs);
  ASSERT_EQ(p.width, 576);
  ASSERT_EQ(p.height, 400);

  EXPECT_GT(p.Count(8, 16, 32, 40), 40) << "two 12 x 24 cells at (8, 16)";
  EXPECT_EQ(p.Count(0, 0, 200, 16) + p.Count(32, 16, 200, 40), 0);
  EXPECT_GT(p.Count(8, 48, 32, 72), 40) << "one 24 x 24 cell at (8, 48)";
  EXPECT_EQ(p.Count(32, 40, 200, 100), 0);
  EXPECT_EQ(p.Count(200, 20, 300, 70), 100 * 50) << "rectangle from (200, 20) to the first dot outside";
  EXPECT_EQ(p.Count(199, 19, 301, 71), 100 * 50);
  EXPECT_EQ(p.Count(10, 100, 110, 150), 100 * 50 - 94 * 44) << "box outline three dots thick";
  EXPECT_EQ(p.Count(10, 200, 301, 204), 291 * 4) << "line four dots thick";
  EXPECT_EQ(p.Count(0, 196, 576, 200) + p.Count(0, 204, 576, 240), 0);
  EXPECT_EQ(p.Count(300, 100, 328, 128), (24 + 9) * 16) << "QR finder at (300, 100), 4-dot modules";
  EXPECT_EQ(p.Count(20, 250, 22, 310), 2 * 60) << "first bar at (20, 250), 60 dots tall";
  EXPECT_GT(p.Count(20, 310, 200, 334), 0) << "readable text below the bars";
  EXPECT_EQ(WrongDots(p, plain, 400, 10), 0) << "plain image bit-exact";
  EXPECT_EQ(WrongDots(p, coded, 450, 10), 0) << "JBIG image bit-exact";
  EXPECT_EQ(p.Count(400, 30, 450, 60) + p.Count(450, 40, 576, 60), 0) << "nothing below the images";

  if (HaveZbar()) {
    auto found = Zbar(Field(jobs[0], "file"));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"CODE-128:label", "QR-Code:label QR"}));
  }
}

TEST_F(RenderE2E, CommandsThatDrawNothingAreRecordedWithTheirValues) {
  JX_HANDLE h = handle_;
  struct Case {
    std::function<int()> call;
    std::string entry;
  } cases[] = {
      {[&] { return JX_Pos_KickOutDrawer(h, 1, 25, 250); }, "\"what\":\"drawer\",\"pin\":1,\"onMs\":50,\"offMs\":500"},
      {[&] { return JX_Pos_Beep(h, 3, 250); }, "\"what\":\"beep\",\"count\":3,\"durationMs\":200"},
      {[&] { return JX_Pos_SetPrintDensity(h, 5); }, "\"what\":\"print density\",\"level\":5"},
      {[&] { return JX_Pos_SetPrintSpeed(h, 300); }, "\"what\":\"print speed\",\"speed\":300"},
      {[&] { return JX_Pos_SetMovementUnit(h, 180, 90); }, "\"what\":\"motion units\",\"x\":180,\"y\":90"},
      {[&] { return JX_BlackMark_EnableBlackMarkMode(h); }, "\"what\":\"black mark mode\",\"on\":true"},
      {[&] { return JX_BlackMark_SetBlackMarkMaxFindLength(h, 500); },
       "\"what\":\"black mark search length\",\"dots\":500"},
      {[&] { return JX_BlackMark_SetBlackMarkPaperPrintPosition(h, 20); },
       "\"what\":\"black mark print position\",\"dots\":20"},
      {[&] { return JX_BlackMark_SetBlackMarkPaperCutPosition(h, -20); },
       "\"what\":\"black mark cut position\",\"dots\":-20"},
      {[&] { return JX_BlackMark_DisableBlackMarkMode(h); }, "\"what\":\"black mark mode\",\"on\":false"},
      {[&] { return JX_Settings_Hardware_SetPrintSpeed(h, 5); }, "\"checkOk\":true,\"slots\":{\"8\":5},\"printSpeed\":5"},
      {[&] { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "Roll\x03Net", "secret12"); },
       "\"what\":\"wifi\",\"ssid\":\"Roll\\u0003Net\",\"passphraseLength\":8,\"checkOk\":true"},
      {[&] { return JX_Label_CalibrateLabel(h); }, "\"what\":\"label calibration\""},
  };
  // Every command is sent before a single printed line and cut, so all of the records land in that
  // one job.
  for (const Case &c : cases) ASSERT_EQ(c.call(), 1) << c.entry;
  ASSERT_EQ(JX_Pos_PrintText(h, "H\n"), 1);
  ASSERT_EQ(JX_Pos_FullCutPaper(h), 1);
  const auto jobs = Jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  // Each expected fragment must appear verbatim somewhere in the job line.
  for (const Case &c : cases) EXPECT_NE(jobs[0].find(c.entry), std::string::npos) << c.entry << "\n" << jobs[0];
}

TEST_F(RenderE2E, Pdf417ReachesThePrinterWhole) {
  // No reader here decodes PDF417; the printer's own encoder names the data
  // it drew, and the symbol must stand where the label put it.
  const std::string receiptData = "PDF417 \x03 receipt", labelData = "PDF417 on a label";
  ASSERT_EQ(JX_Pos_PrintPDF417BarcodeUseEpsonCmd(handle_, 3, 0, 2, 3, 2, 0, receiptData.c_str()), 1);
  ASSERT_EQ(JX_Pos_FullCutPaper(handle_), 1);
  ASSERT_EQ(JX_Label_EnableLabelMode(handle_), 1);
  ASSERT_EQ(JX_Label_PageBegin(handle_, 0, 0, 400, 200, 0), 1);
  ASSERT_EQ(JX_Label_DrawPDF417Code(handle_, 40, 30, 2, 3, 2, 3, 0, labelData.c_str()), 1);
  ASSERT_EQ(JX_Label_PagePrint(handle_, 1), 1);
  const auto jobs = Jobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("{\"type\":\"PDF417\",\"data\":\"PDF417 \\u0003 receipt\"}"), std::string::npos) << jobs[0];
  EXPECT_NE(jobs[1].find("{\"type\":\"PDF417\",\"data\":\"" + labelData + "\"}"), std::string::npos) << jobs[1];
  const Picture label = ReadPng(Field(jobs[1], "file"));
  const auto ink = label.Ink();
  EXPECT_EQ(ink.x0, 40);
  EXPECT_EQ(ink.y0, 30);
  // The start pattern's first bar is 8 modules at 2 dots, so its 16-dot column is solid from the
  // top of the ink to its bottom.
  EXPECT_EQ(label.Count(40, 30, 56, ink.y1), 16 * (ink.y1 - 30)) << "the start pattern's first bar, 8 modules of 2 dots";
}

// A receipt with a little of everything, made only of library calls.
void PrintSampleReceipt(JX_HANDLE h) {
  // 60 dots round up to 8 bytes per row, with 4 padding bits each. The logo is sent with
  // compression 2.
  const Bits logo = NoiseBits(60, 30);
  EXPECT_EQ(JX_Pos_ResetPrinter(h), 1);
  EXPECT_EQ(JX_Pos_SetAlignment(h, 1), 1);
  EXPECT_EQ(JX_Pos_PrintRasterImageFromPixels(h, Data(logo.image), int(logo.image.bits.size()), logo.width,
                                              logo.image.rows, logo.image.bytesPerRow, 1, 0, 2),
            1);
  EXPECT_EQ(JX_Pos_SetTextScale(h, 1, 1), 1);
  EXPECT_EQ(JX_Pos_PrintTextInGBK(h, W(u"\u6EDA\u8F6E\u5C0F\u5E97\n")), 1);
  EXPECT_EQ(JX_Pos_SetTextScale(h, 0, 0), 1);
  EXPECT_EQ(JX_Pos_SetAlignment(h, 0), 1);
  EXPECT_EQ(JX_Pos_PrintText(h, "Coffee        6.40\n"), 1);
  EXPECT_EQ(JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 575, 2), 1);
  EXPECT_EQ(JX_Pos_SetTextUnderline(h, 1), 1);
  EXPECT_EQ(JX_Pos_PrintText(h, "TOTAL 6.40\n"), 1);
  EXPECT_EQ(JX_Pos_SetTextUnderline(h, 0), 1);
  EXPECT_EQ(JX_Pos_PrintBarcode_Code128Auto(h, "R-0042"), 1);
  EXPECT_EQ(JX_Pos_PrintQRCode(h, 0, 2, "https://example.com/r/0042"), 1);
  EXPECT_EQ(JX_Pos_FeedLine(h, 2), 1);
  EXPECT_EQ(JX_Pos_FullCutPaper(h), 1);
}

TEST_F(RenderE2E, FileCaptureRendersTheSamePicture) {
  // In status push mode the handshake, the pushed packets and the queries
  // share the connection with the receipt; none of them may be printed.
  ASSERT_EQ(JX_Port_Close(handle_), 1);
  // The last argument 1 opens status push mode. The handshake, the pushed packets and the status
  // query below then share the connection with the receipt, and none of them may be drawn.
  handle_ = JX_Port_OpenTcp(nullptr, "127.0.0.1", printer_->TcpPort(), 3000, 1);
  ASSERT_NE(handle_, nullptr) << rollwise_last_error_message();
  EXPECT_NE(JX_Pos_QueryRTStatus(handle_, 2000), 0);
  PrintSampleReceipt(handle_);
  const auto jobs = Jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  const Picture overTcp = ReadPng(Field(jobs[0], "file"));
  ASSERT_GT(overTcp.height, 200);

  // The file handle records the bytes instead of sending them; closing it completes the capture
  // before the printer binary reads it.
  const std::string capture = dir_ + "/capture.bin";
  JX_HANDLE file = JX_Port_OpenFile(capture.c_str());
  ASSERT_NE(file, nullptr) << rollwise_last_error_message();
  PrintSampleReceipt(file);
  ASSERT_EQ(JX_Port_Close(file), 1);

  const std::string command =
      rwtest::VPrinterBinary() + " --render " + capture + " --out " + dir_ + "/from-file";
  // Rendering the capture prints one job line and exits with status 0.
  const auto [lines, status] = RunProgram(command);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], "skipped"), "[") << lines[0];
  const Picture fromFile = ReadPng(Field(lines[0], "file"));
  EXPECT_EQ(fromFile.width, overTcp.width);
  EXPECT_EQ(fromFile.height, overTcp.height);
  // The rendered dots must equal those from TCP exactly, not just match in size.
  EXPECT_TRUE(fromFile.dots == overTcp.dots) << "the capture renders differently";
}

}  // namespace
