// Every family of printer, picture and symbol functions driven into its
// failures: each leaves the code and a sentence that says what was wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "tests/imaging/raster_test_images.h"
#include "tests/printer/receipt_test_support.h"
#include "tests/support/vprinter_process.h"

namespace {

using rw::test::FlakyHandle;
using rw::test::HexHandle;
using rw::test::MemoryHandle;

// The handles a case can fail on.
enum class On { kMemory, kHex, kClosedPort, kFullBuffer, kLostWrite, kNoHandle };

// Drives printer, picture, setting and symbol functions into failure and checks each one. A
// failing call must return 0, leave a set error code, and leave a sentence that names the fault.
// Each ReasonCase row is run by RunCases, which builds new memory, hex, closed, full and lossy
// handles for that row and passes the one the row names. ExpectReason then reads
// rollwise_last_error and its message. Symbol and JBIG functions that take no handle call
// ExpectReason directly, one test checks that a later success clears the reason, and another
// starts a virtual printer process for each state to see its status bits end a query.
struct ReasonCase {
  const char *name;
  On on;
  std::function<int(JX_HANDLE)> call;
  int code;
  const char *words;  // a key part of the sentence ("" when only the code is ours)
};

// A failure must return 0, leave the given code and leave a message that contains words. Since
// find of an empty string returns 0, a row with empty words checks the code alone. The message is
// printed with any mismatch.
void ExpectReason(const char *name, int result, int code, const char *words) {
  SCOPED_TRACE(name);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rollwise_last_error(), code) << rollwise_last_error_message();
  EXPECT_NE(std::string(rollwise_last_error_message()).find(words), std::string::npos)
      << "sentence: " << rollwise_last_error_message();
}

// Every row gets newly built handles, so the writes or closed port of one row never reach the
// next.
void RunCases(const std::vector<ReasonCase> &cases) {
  for (const ReasonCase &c : cases) {
    // full is built with 8, and the row that writes 10 bytes of text to it expects ROLLWISE_E_IO.
    // lost is built with 0, and the feed row on it expects 0 of 3 bytes sent and a timeout.
    MemoryHandle memory, closed, full(8);
    HexHandle hex;
    FlakyHandle lost(0);
    // Only the port closes and the handle stays valid, so calls on it report ROLLWISE_E_CLOSED
    // rather than an invalid handle, even for empty text.
    closed.ClosePortOnly();
    JX_HANDLE h = nullptr;
    switch (c.on) {
      case On::kMemory: h = memory.get(); break;
      case On::kHex: h = hex.get(); break;
      case On::kClosedPort: h = closed.get(); break;
      case On::kFullBuffer: h = full.get(); break;
      case On::kLostWrite: h = lost.get(); break;
      // h stays null here, which is the row that expects ROLLWISE_E_INVALID_HANDLE.
      case On::kNoHandle: break;
    }
    ExpectReason(c.name, c.call(h), c.code, c.words);
  }
}

// The sentence counts characters from 1, so U+AC00 after 'A' is reported as character 2.
const uint16_t kHangul[] = {'A', 0xAC00, 0};  // no code in BIG5
const uint8_t kNotAPicture[] = {'h', 'e', 'l', 'l', 'o', '!', '!', '!'};
// The 8-byte PNG signature followed by only the start of the next chunk, so the format is
// recognised but the decoder refuses the data.
const uint8_t kCutPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
const std::string kShortPnm = "P5 4 4 255\n\x01\x02\x03";  // 16 pixel bytes declared, 3 given
// Four bytes of pixels, fewer than some of the sizes the cases declare.
const uint8_t kGrey[4] = {0, 255, 0, 255};

// Views the string's bytes as uint8_t without copying, so the string must outlive the call;
// kShortPnm and pnm both do.
const uint8_t *Bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

TEST(FailureReasons, ReceiptCommands) {
  // Static, so the lambdas can use it without a capture; in that row only the null starts is at
  // fault.
  static const int32_t ends[] = {10, 20};
  RunCases({
      {"null text", On::kMemory, [](JX_HANDLE h) { return JX_Pos_PrintText(h, nullptr); },
       ROLLWISE_E_INVALID_ARGUMENT, "text is null"},
      {"negative byte count", On::kMemory, [](JX_HANDLE h) { return JX_Pos_PrintTextInBytes(h, "x", -1); },
       ROLLWISE_E_INVALID_ARGUMENT, "length is -1"},
      {"character without a code", On::kMemory, [](JX_HANDLE h) { return JX_Pos_PrintTextInBIG5(h, kHangul); },
       ROLLWISE_E_INVALID_ARGUMENT, "character 2 of the text (U+AC00) has no code in BIG5"},
      {"backward feed", On::kMemory, [](JX_HANDLE h) { return JX_Pos_FeedDot(h, -5); }, ROLLWISE_E_INVALID_ARGUMENT,
       "dots is -5"},
      {"line too thick", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 10, 70000); },
       ROLLWISE_E_INVALID_ARGUMENT, "1 to 65535"},
      {"segments without starts", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 2, nullptr, ends); },
       ROLLWISE_E_INVALID_ARGUMENT, "starts is null"},
      {"barcode without data", On::kMemory, [](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 73, nullptr); },
       ROLLWISE_E_INVALID_ARGUMENT, "data is null"},
      {"second QR code without text", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintDoubleQRCode(h, 3, 0, 0, 0, "a", 100, 0, 0, nullptr); },
       ROLLWISE_E_INVALID_ARGUMENT, "second_text is null"},
      {"QR image of a version that does not exist", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseImageCmd(h, "x", 41, 4, 1, 0); }, ROLLWISE_E_INVALID_ARGUMENT,
       "version is 41"},
      {"command on a closed port", On::kClosedPort, [](JX_HANDLE h) { return JX_Pos_FullCutPaper(h); },
       ROLLWISE_E_CLOSED, "closed"},
      {"empty text on a closed port", On::kClosedPort, [](JX_HANDLE h) { return JX_Pos_PrintText(h, ""); },
       ROLLWISE_E_CLOSED, "closed"},
      {"write the port refuses", On::kFullBuffer, [](JX_HANDLE h) { return JX_Pos_PrintText(h, "0123456789"); },
       ROLLWISE_E_IO, ""},
      {"write that does not go out", On::kLostWrite, [](JX_HANDLE h) { return JX_Pos_FeedLine(h, 1); },
       ROLLWISE_E_TIMEOUT, "0 of 3 bytes"},
      {"no handle", On::kNoHandle, [](JX_HANDLE h) { return JX_Pos_SetBarcodeHeight(h, 80); },
       ROLLWISE_E_INVALID_HANDLE, "null"},
  });
}

TEST(FailureReasons, PicturesOnReceiptsPagesAndLabels) {
  // The no-picture sentence quotes the first four bytes of kNotAPicture, the letters h, e, l, l in
  // hex.
  RunCases({
      {"data that is no picture", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromData(h, 0, 0, kNotAPicture, 8, 0, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "starting 68 65 6C 6C) is not a JPEG, PNG"},
      {"PNG cut short", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromData(h, 0, 0, kCutPng, sizeof kCutPng, 0, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "the PNG decoder refused the data"},
      {"PNM shorter than declared", On::kMemory,
       [](JX_HANDLE h) {
         // kShortPnm is 14 bytes: an 11-byte header and 3 pixel bytes, against the 4 x 4 = 16 that
         // the header declares.
         return JX_Pos_PrintRasterImageFromData(h, 0, 0, Bytes(kShortPnm), int(kShortPnm.size()), 0, 0);
       },
       ROLLWISE_E_INVALID_ARGUMENT, "declares 16 bytes of pixels; the data holds 3"},
      {"BMP shorter than its rows", On::kMemory,
       [](JX_HANDLE h) {
         // A complete 4 x 4, 24-bit picture of 16 pixels, built before it is cut.
         std::vector<uint8_t> bmp = rw::test_images::MakeBmp({4, 4, false, 24, {}, std::vector<uint32_t>(16, 0)});
         // Each row is 4 pixels of 3 bytes, so cutting 20 bytes removes more than the last 12-byte
         // row and the data ends before its last pixel.
         bmp.resize(bmp.size() - 20);
         return JX_Pos_PrintRasterImageFromData(h, 0, 0, bmp.data(), int(bmp.size()), 0, 0);
       },
       ROLLWISE_E_INVALID_ARGUMENT, "ends before the last pixel of its 4x4 picture"},
      {"unknown compression", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromData(h, 0, 0, kNotAPicture, 8, 0, 5); },
       ROLLWISE_E_INVALID_ARGUMENT, "compression is 5"},
      {"unknown binarization", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromFile(h, 0, 0, "x.png", 9, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "binarization is 9"},
      {"missing file", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromFile(h, 0, 0, "/no/such/picture.png", 0, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "/no/such/picture.png"},
      {"fewer pixels than rows x stride", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromPixels(h, kGrey, 4, 2, 4, 2, ROLLWISE_PIXEL_FORMAT_GREY, 0, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "pixels_size is 4 bytes; 4 rows of stride 2 need 8"},
      {"stride shorter than a row", On::kMemory,
       [](JX_HANDLE h) { return JX_Pos_PrintRasterImageFromPixels(h, kGrey, 4, 2, 1, 1, ROLLWISE_PIXEL_FORMAT_RGB, 0, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "stride is 1 bytes; a row of 2 pixels"},
      {"page picture of no size", On::kMemory,
       [](JX_HANDLE h) { return JX_Page_DrawRasterImageFromPixels(h, 0, 0, kGrey, 4, 0, 2, 2, 3, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "0x2 pixels"},
      {"page text null", On::kMemory, [](JX_HANDLE h) { return JX_Page_DrawText(h, 0, 0, nullptr); },
       ROLLWISE_E_INVALID_ARGUMENT, "text is null"},
      {"label picture with run-length compression", On::kMemory,
       [](JX_HANDLE h) { return JX_Label_DrawImageFromData(h, 0, 0, 0, 0, kNotAPicture, 8, 0, 1); },
       ROLLWISE_E_INVALID_ARGUMENT, "labels take 0 (none) or 2 (JBIG)"},
      {"label text bytes missing", On::kMemory,
       [](JX_HANDLE h) { return JX_Label_DrawTextInBytes(h, 0, 0, 0, 0, nullptr, 3); },
       ROLLWISE_E_INVALID_ARGUMENT, "data is null while length is 3"},
  });
}

TEST(FailureReasons, SettingsAndStatus) {
  // 256 bytes, one more than the 255-byte limit the sentence names.
  static const std::string longSsid(256, 's');
  // Nothing answers on a memory handle, so the status query waits its 30 ms and times out. The
  // label adjustment needs a resolution the handle does not have yet.
  RunCases({
      {"no SSID", On::kMemory, [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, nullptr, "p"); },
       ROLLWISE_E_INVALID_ARGUMENT, "ssid is null"},
      {"SSID too long", On::kMemory,
       [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, longSsid.c_str(), "p"); },
       ROLLWISE_E_INVALID_ARGUMENT, "SSID is longer than the limit of 255 bytes"},
      {"adjustment before the resolution is known", On::kMemory,
       [](JX_HANDLE h) { return JX_Printer_GetPrinterLabelPositionAdjustmentInfo(h, nullptr, nullptr, nullptr); },
       ROLLWISE_E_NOT_SUPPORTED, "resolution"},
      {"status from a buffer that never answers", On::kMemory, [](JX_HANDLE h) { return JX_Pos_QueryRTStatus(h, 30); },
       ROLLWISE_E_TIMEOUT, "within 30 ms"},
      {"print result on a closed port", On::kClosedPort, [](JX_HANDLE h) { return JX_Pos_QueryPrintResult(h, 100); },
       ROLLWISE_E_CLOSED, "closed"},
  });
}

TEST(FailureReasons, SoftwareSymbolsAndJbig) {
  // 16 bytes, too small for either symbol picture; w and h receive the sizes where a call fills
  // them.
  uint32_t pixels[4];
  int w = 0, h = 0;
  // One byte of output room, against the out_size that the JBIG row quotes.
  uint8_t out[1];
  // Five bytes, fewer than the 20-byte header a JBIG size read needs.
  const uint8_t junk[5] = {1, 2, 3, 4, 5};
  // Calls without a handle report through the same last error, so ExpectReason is used here
  // without RunCases.
  ExpectReason("unknown symbology", JX_Barcode_GetBarcodeWidth(99, 2, "123"), ROLLWISE_E_INVALID_ARGUMENT,
               "symbology 99 is not supported");
  ExpectReason("letters in EAN-13", JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_EAN13, 2, "ABC"),
               ROLLWISE_E_INVALID_ARGUMENT, "cannot code the text \"ABC\"");
  ExpectReason("barcode into a small buffer",
               JX_Barcode_GetBarcodeRGBAData(ROLLWISE_BARCODE_CODE39, 1, 10, 0, ~0u, "AB", pixels, sizeof pixels, &w, &h),
               ROLLWISE_E_INVALID_ARGUMENT, "pixels_size is 16 bytes");
  ExpectReason("QR without text", JX_Qrcode_GetQrcodeWidth(nullptr, 0, 0), ROLLWISE_E_INVALID_ARGUMENT,
               "text is null");
  ExpectReason("QR level out of range", JX_Qrcode_GetQrcodeWidth("x", 0, 7), ROLLWISE_E_INVALID_ARGUMENT,
               "level is 7");
  // 1764 bytes is 441 four-byte RGBA pixels, a 21 x 21 picture, against the 16 bytes offered.
  ExpectReason("QR into a small buffer", JX_Qrcode_GetQrcodeRGBAData("x", 1, 0, 0, ~0u, pixels, sizeof pixels, &w, &h),
               ROLLWISE_E_INVALID_ARGUMENT, "the picture needs 1764");
  ExpectReason("JBIG shorter than its header", JX_Image_DecodeImageSizeFromJBIGData(junk, sizeof junk, &w, &h),
               ROLLWISE_E_INVALID_ARGUMENT, "its header alone is 20");
  ExpectReason("JBIG of an unknown pixel format", JX_Image_GetCompressToJBIGDataLength(kGrey, 4, 2, 2, 2, 42, 0),
               ROLLWISE_E_INVALID_ARGUMENT, "format 42");
  ExpectReason("JBIG into too small a buffer",
               JX_Image_GetCompressToJBIGDataBytes(kGrey, 4, 2, 2, 2, ROLLWISE_PIXEL_FORMAT_GREY, 0, out, sizeof out),
               ROLLWISE_E_INVALID_ARGUMENT, "out_size is 1 bytes");
}

// A picture the bitmap reader passes to the general decoder, and a text
// that converts, leave no reason behind.
TEST(FailureReasons, SuccessLeavesNoReason) {
  // Order matters: the failed BIG5 call first leaves a reason, so reading ROLLWISE_E_OK after the
  // PNM print shows that success resets the reason.
  MemoryHandle memory;
  // The pixel bytes include zeros, so the string is sized with sizeof minus the terminator instead
  // of stopping at the first zero.
  static const char kPnm[] = "P5 2 2 255\n\x00\xFF\xFF\x00";
  const std::string pnm(kPnm, sizeof kPnm - 1);
  ASSERT_EQ(JX_Pos_PrintTextInBIG5(memory.get(), kHangul), 0);
  EXPECT_EQ(JX_Pos_PrintRasterImageFromData(memory.get(), 0, 0, Bytes(pnm), int(pnm.size()), 0, 0), 1);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK) << rollwise_last_error_message();
  const uint16_t plain[] = {'o', 'k', 0};
  // A second, plain conversion after the success also ends with ROLLWISE_E_OK.
  EXPECT_EQ(JX_Pos_PrintTextInGBK(memory.get(), plain), 1);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK);
}

// The virtual printer's named states reach the caller as the status bits
// that ended the wait.
TEST(FailureReasons, PrinterStatesEndQueriesWithTheirBits) {
  // state is the name passed to the virtual printer's --state option and push goes to
  // JX_Port_OpenTcp. The two offline rows differ only in push: with it the sentence quotes the
  // information status, and without it the answer to DLE EOT 1.
  struct Case {
    const char *state;
    int push;
    int code;
    const char *words;
  } cases[] = {
      {"cover-open", 1, ROLLWISE_E_PRINTER_ERROR, "error status 0x000008 (cover open)"},
      {"head-too-hot", 1, ROLLWISE_E_PRINTER_ERROR, "head too hot"},
      {"offline", 1, ROLLWISE_E_OFFLINE, "information status 0x01"},
      {"offline", 0, ROLLWISE_E_OFFLINE, "DLE EOT 1 answered 1A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.push ? " with status push" : ""));
    // A new virtual printer for each case, so one state never carries into the next.
    rwtest::VPrinterProcess vp({"--state", c.state});
    ASSERT_TRUE(vp.Ready());
    JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", vp.TcpPort(), 3000, c.push);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    ExpectReason(c.state, JX_Pos_QueryPrintResult(h, 3000), c.code, c.words);
    // Closed before the loop starts the next process.
    JX_Port_Close(h);
  }
}

}  // namespace
