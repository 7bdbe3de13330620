// Each document format a program sends ends as the expected picture at the
// printer.
#include <rollwise.h>

#include <fstream>
#include <sstream>

#include "printer_app/fixture.h"

namespace apptest {
namespace {

class PrintFormats : public PrinterAppTest {};

TEST_F(PrintFormats, PngAndJpegPrintAtTheirOwnSizeCentredOnTheRoll) {
  Start();
  // Full head width: the left half of the top black.
  ASSERT_TRUE(WritePng(File("half.png"), Picture(576, 300, 0, 0, 288, 150)));
  // Narrower than the head: centred.
  ASSERT_TRUE(WriteJpeg(File("box.jpg"), Picture(200, 100, 50, 25, 100, 50)));
  int png_job = PrintFile(dir_, uri_, File("half.png"), "image/png");
  ASSERT_EQ(WaitForJob(uri_, png_job, {7, 8, 9}, 20000).state, 9);
  int jpeg_job = PrintFile(dir_, uri_, File("box.jpg"), "image/jpeg");
  ASSERT_EQ(WaitForJob(uri_, jpeg_job, {7, 8, 9}, 20000).state, 9);

  auto renders = WaitForRenders(*printer_, 2, 10000);
  ASSERT_EQ(renders.size(), 2u);
  Grey png = ReadPng(JsonField(renders[0], "file"));
  EXPECT_EQ(png.width, 576);
  EXPECT_GE(png.height, 150);
  EXPECT_GT(png.DarkShare(4, 4, 280, 140), 0.9);
  EXPECT_LT(png.DarkShare(292, 4, 280, 140), 0.02);
  EXPECT_LT(png.DarkShare(0, 154, 576, png.height - 154), 0.02);

  Grey jpeg = ReadPng(JsonField(renders[1], "file"));
  EXPECT_EQ(jpeg.width, 576);
  const int left = (576 - 200) / 2 + 50;
  EXPECT_GT(jpeg.DarkShare(left + 4, 25 + 4, 92, 42), 0.9);
  EXPECT_LT(jpeg.DarkShare(0, 0, left - 4, jpeg.height), 0.02);
  EXPECT_LT(jpeg.DarkShare(left + 104, 0, 576 - left - 104, jpeg.height), 0.02);
}

TEST_F(PrintFormats, GreyPwgRasterIsCroppedToTheHeadAndBinarizedHere) {
  Start();
  // A page as wide as the 80 mm roll (639 dots): the head prints its middle 576.
  ASSERT_TRUE(WritePwgRaster(File("page.pwg"), Picture(639, 400, 100, 50, 200, 100), 1000));
  int job = PrintFile(dir_, uri_, File("page.pwg"), "image/pwg-raster");
  JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 20000);
  ASSERT_EQ(info.state, 9) << info.message;
  auto renders = WaitForRenders(*printer_, 1, 10000);
  ASSERT_EQ(renders.size(), 1u);
  Grey receipt = ReadPng(JsonField(renders[0], "file"));
  EXPECT_EQ(receipt.width, 576);
  const int left = 100 - (639 - 576) / 2;
  EXPECT_GT(receipt.DarkShare(left + 4, 54, 192, 92), 0.9);
  EXPECT_LT(receipt.DarkShare(left + 210, 0, 576 - left - 210, receipt.height), 0.02);
  // The blank rows below the box are left out of the receipt.
  EXPECT_LT(receipt.height, 400);
}

// A PDF of two 80 mm pages drawn with rectangles only: a Code 128 barcode on
// the first, a QR code on the second.
std::string TwoPagePdf() {
  const double page_w = 80 / 25.4 * 72, page_h = 100 / 25.4 * 72;
  auto bars = [&](const char *text) {
    int width = JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_CODE128, 1, text), height = 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * 4);
    JX_Barcode_GetBarcodeRGBAData(ROLLWISE_BARCODE_CODE128, 1, 4, 0xFFFFFFFF, 0xFF000000, text, pixels.data(),
                                  static_cast<int>(pixels.size() * 4), &width, &height);
    std::ostringstream s;
    const double module = 1.2, x0 = 20, y0 = page_h - 140;
    for (int x = 0; x < width; ++x)
      if (pixels[static_cast<size_t>(x)] == 0xFF000000) s << x0 + x * module << " " << y0 << " " << module << " 80 re\n";
    s << "f\nBT /F1 14 Tf 20 " << page_h - 40 << " Td (Receipt 1) Tj ET\n";
    return s.str();
  };
  auto qr = [&](const char *text) {
    int width = JX_Qrcode_GetQrcodeWidth(text, 0, ROLLWISE_QRCODE_LEVEL_M), height = 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * width);
    JX_Qrcode_GetQrcodeRGBAData(text, 0, ROLLWISE_QRCODE_LEVEL_M, 0xFFFFFFFF, 0xFF000000, pixels.data(),
                                static_cast<int>(pixels.size() * 4), &width, &height);
    std::ostringstream s;
    const double module = 4, x0 = 40, top = page_h - 40;
    for (int y = 0; y < width; ++y)
      for (int x = 0; x < width; ++x)
        if (pixels[static_cast<size_t>(y) * width + x] == 0xFF000000)
          s << x0 + x * module << " " << top - (y + 1) * module << " " << module << " " << module << " re\n";
    return s.str() + "f\n";
  };
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
  };
  std::ostringstream box;
  box << "[0 0 " << page_w << " " << page_h << "]";
  const std::string page1 = bars("RW-20261217"), page2 = qr("ROLLWISE PDF PAGE 2");
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box.str() +
                    " /Resources << /Font << /F1 7 0 R >> >> /Contents 5 0 R >>");
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box.str() + " /Contents 6 0 R >>");
  objects.push_back("<< /Length " + std::to_string(page1.size()) + " >>\nstream\n" + page1 + "endstream");
  objects.push_back("<< /Length " + std::to_string(page2.size()) + " >>\nstream\n" + page2 + "endstream");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return PdfOfObjects(objects);
}

TEST_F(PrintFormats, PdfPagesAreReceiptsScaledToTheRollWithReadableSymbols) {
  Start();
  std::ofstream(File("two.pdf"), std::ios::binary) << TwoPagePdf();
  int job = PrintFile(dir_, uri_, File("two.pdf"), "application/pdf", {{"print-quality", "enum 5"}});
  JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 30000);
  ASSERT_EQ(info.state, 9) << info.message;

  auto renders = WaitForRenders(*printer_, 2, 10000);
  ASSERT_EQ(renders.size(), 2u);
  for (const auto &line : renders) EXPECT_EQ(JsonField(line, "width"), "576");
  // The barcode's foot is 140 pt down an 80 mm page drawn 72 mm wide: the
  // blank paper below it is left out.
  Grey first = ReadPng(JsonField(renders[0], "file"));
  EXPECT_NEAR(first.height, 140 * 576 / (80 / 25.4 * 72), 24);
  EXPECT_NE(Zbar(JsonField(renders[0], "file")).find("CODE-128:RW-20261217"), std::string::npos);
  EXPECT_NE(Zbar(JsonField(renders[1], "file")).find("QR-Code:ROLLWISE PDF PAGE 2"), std::string::npos);
}

TEST_F(PrintFormats, PlainTextPrintsWithThePrintersFontsAndNoCommandsOfItsOwn) {
  Start();
  // The escape sequence would cut the paper if it reached the printer as a command.
  std::ofstream(File("note.txt")) << "Hello, printer\nTotal   12.50\n\x1dV\x01" "Thank you\n";
  int job = PrintFile(dir_, uri_, File("note.txt"), "text/plain");
  ASSERT_EQ(WaitForJob(uri_, job, {7, 8, 9}, 20000).state, 9);
  auto renders = WaitForRenders(*printer_, 1, 10000);
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_GE(std::atoi(JsonField(renders[0], "characters").c_str()), 36);
  Grey receipt = ReadPng(JsonField(renders[0], "file"));
  EXPECT_EQ(receipt.width, 576);
  EXPECT_GT(receipt.DarkShare(0, 0, 576, 72), 0.02);  // three lines of 24-dot text
  // One receipt only: the text's own cut command was dropped.
  EXPECT_TRUE(WaitForRenders(*printer_, 1, 1000).empty());
}

TEST_F(PrintFormats, ALabelPrinterPrintsEachPageAsOneLabelOfTheChosenSize) {
  Start({}, "rollwise_label");
  // A wide picture shrinks into the 50 x 30 mm label (400 x 240 dots), centred.
  ASSERT_TRUE(WritePng(File("tag.png"), Picture(800, 200, 0, 0, 400, 200)));
  int job = PrintFile(dir_, uri_, File("tag.png"), "image/png", {{"media", "keyword om_label-50x30_50x30mm"}});
  JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 20000);
  ASSERT_EQ(info.state, 9) << info.message;
  auto renders = WaitForRenders(*printer_, 1, 10000);
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(JsonField(renders[0], "kind"), "label");
  Grey label = ReadPng(JsonField(renders[0], "file"));
  EXPECT_EQ(label.width, 400);
  EXPECT_EQ(label.height, 240);
  // 800 x 200 at half size: 400 x 100, 70 rows down; its left half black.
  EXPECT_GT(label.DarkShare(4, 74, 192, 92), 0.9);
  EXPECT_LT(label.DarkShare(204, 74, 192, 92), 0.02);
  EXPECT_LT(label.DarkShare(0, 0, 400, 66), 0.02);
}

}  // namespace
}  // namespace apptest
