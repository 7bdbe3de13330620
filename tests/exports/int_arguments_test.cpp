// Every exported function that takes integers, called with the extremes of
// int in each integer argument in turn and in all of them at once. Numbers
// travel as their low bits, so no value may overflow on the way, allocate
// what nobody can back, or loop without end. Run it in the sanitizer build
// (build-asan), which aborts on the first signed overflow; results are not
// checked here, the command tests check the bytes.
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "exported_functions.h"
#include "imaging/raster_test_images.h"
#include "printer/receipt_test_support.h"
#include "support/pty_port.h"
#include "tests/support/temp_folder.h"

namespace {

using rw::test::MemoryHandle;

// What each integer argument is, one letter per argument in order:
//  v  any value: INT_MIN, -1, 0, 1 and INT_MAX (unsigned ones get the same bits);
//  p  a page-mode coordinate: the same and the special -2 (centred) and -3
//     (far edge), which are worked out from the object's size;
//  n  the size of a caller buffer: INT_MIN, -1, 0 and the buffer's true size,
//     since a larger one would be a lie the library cannot detect;
//  a  the size of a buffer the call allocates, as the caller asks: INT_MIN,
//     -1, 0, 1 and 1 MiB; INT_MAX would ask for 2 GiB, whose failure a
//     sanitizer build reports as an error instead of returning nothing;
//  z  a switch whose every nonzero value waits for an answer that no test
//     peer gives: 0 only.
const int kValues[] = {INT_MIN, -1, 0, 1, INT_MAX};
// Only ValuesOf('p') uses this list. The all-at-once argument lists use kValues even for `p`
// arguments, so -2 and -3 are only ever tried one argument at a time.
const int kPageCoordinates[] = {INT_MIN, -3, -2, -1, 0, 1, INT_MAX};

// Where the call runs: an open memory buffer; the same with the settings page
// mode sizes and places objects by (area, direction, text and barcode
// settings) first as a new handle has them and then at the extremes; a
// handle whose port is closed, for calls that wait for the printer (they must
// end at once there, so that extreme time-outs and attempt counts cost
// nothing); a serial handle on a pseudo-terminal; or no handle at all.
enum class On { kMemory, kPageLayouts, kClosedPort, kSerial, kNoHandle };

using Call = std::function<void(JX_HANDLE, const int *)>;

// One row of the table. The row's call reads a[0] up to a[kinds.size() - 1], so `kinds` needs one
// letter for each index its lambda uses, in the same order.
struct Entry {
  // Written without the "JX_" prefix unless it starts with "rollwise_". The row-coverage test adds
  // the prefix back before matching names from the exported list.
  const char *name;
  // ValuesOf turns each letter into its test values. Any letter other than n, a, z or p gets the
  // full kValues set, the same as `v`.
  const char *kinds;
  // Chooses the handle the extremes test passes. kPageLayouts also reruns every argument list
  // after each of the four SetPageLayout settings.
  On on;
  // Receives the chosen handle and a pointer to one argument list holding exactly kinds.size()
  // ints.
  Call call;
  // The default of 64 equals Fixtures::kBytes, the size of `bytes` and `out`. Rows whose `n`
  // describes the BMP or the JBIG data replace it with that vector's size.
  int length = 64;  // true size of the buffer behind the `n` arguments
};

// Owns every buffer, string and file the calls point at. The lambdas capture raw pointers into it
// or refer to it by reference, so a Fixtures must outlive the table built from it and every call
// made through that table.
struct Fixtures {
  // Sizes `bytes` and `out`, and gives pixels32 kBytes / 4 = 16 words, which is also 64 bytes.
  static constexpr int kBytes = 64;
  // A nul-terminated ASCII string passed wherever a call takes a char string: barcodes, QR codes
  // and the plain text-drawing functions.
  const char *text = "12345678";
  // Two 16-bit code units and a zero terminator, passed to every DrawText...In and
  // DrawQRCodeInUTF8 variant that takes 16-bit units.
  const uint16_t wide[3] = {'A', 'B', 0};
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kBytes, 0x55);  // what the calls read
  // Also reinterpreted as a char buffer for the port enumeration and firmware-version calls.
  std::vector<uint8_t> out = std::vector<uint8_t>(kBytes);           // what they write
  std::vector<uint32_t> pixels32 = std::vector<uint32_t>(kBytes / 4);
  // Each holds 256 entries, so every horizontal line described by them runs from 10 to 20.
  std::vector<int32_t> starts = std::vector<int32_t>(256, 10), ends = std::vector<int32_t>(256, 20);
  // An 8×8 24-bit BMP in memory with a checkerboard pattern. A pixel is white when x + y is odd
  // and black otherwise, so (0,0) is black and (1,0) is white.
  std::vector<uint8_t> bmp = rw::test_images::MakeBmp24(8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
  // The constructor writes the same BMP to this path, and the ...FromFile rows read it from there.
  std::string bmpPath = rwtest::ProcessTempDir() + "exported_int_arguments.bmp";
  // Left empty here. The constructor fills it with real compressed data so the decode rows have
  // valid input to corrupt through their length argument.
  std::vector<uint8_t> jbig;
  // Its slave path acts as the serial device for Port_OpenCom, Proto_OpenCom and the kSerial
  // handle. The extremes test refuses to run if the path is empty.
  rwtest::PtyDevice pty;
  // A shared output parameter for counts, sizes, widths and heights. Several calls pass it twice,
  // and no row ever reads it back.
  int got = 0;
  // Stays zero. ReadFlash and UpdateProgramFromData receive it as their cancel flag.
  int cancel = 0;

  // Builds both files and data before any row runs, since rows only point at them and never create
  // them.
  Fixtures() {
    // Must happen before the ...FromFile rows run; otherwise those calls would only exercise the
    // missing-file path.
    rw::test_images::WriteFileBytes(bmpPath, bmp);
    jbig.resize(256);
    // Compresses the 64 bytes of 0x55 into a 256-byte buffer, passing the fixed arguments 8, 2, 1,
    // 1 and 0.
    const int n = JX_Image_GetCompressToJBIGDataBytes(bytes.data(), kBytes, 8, 2, 1, 1, 0, jbig.data(), 256);
    // Shrinks the vector to the returned byte count, so jbig.size() becomes the true length the
    // decode rows use for their `n`. A count of zero leaves it empty, which the extremes test
    // rejects.
    jbig.resize(static_cast<size_t>(n));
  }
};

// Returns every row in the same groups as the exported functions. Lambdas written with [=] copy
// the pointers below, and those written with [&f] hold a reference to f, so f must outlive the
// returned vector.
std::vector<Entry> ExportedFunctions(Fixtures &f) {
  // Short aliases copied into the [=] lambdas. They point into f, not at copies of its buffers.
  auto *t = f.text;
  auto *w = f.wide;
  auto *b = f.bytes.data();
  auto *o = f.out.data();
  using H = JX_HANDLE;
  using A = const int *;
  // Passes an int's bits to unsigned parameters. For example, -1 becomes 4294967295 and INT_MIN
  // becomes 2147483648.
  auto u = [](int v) { return static_cast<unsigned>(v); };
  return {
      // Library, ports and events.
      {"Logger_SetDebugEnabled", "v", On::kNoHandle, [](H, A a) { JX_Logger_SetDebugEnabled(a[0]); }},
      {"Logger_SetLogToFile", "v", On::kNoHandle, [](H, A a) { JX_Logger_SetLogToFile(a[0]); }},
      {"Port_OpenMemoryBuffer", "a", On::kNoHandle, [](H, A a) { JX_Port_Close(JX_Port_OpenMemoryBuffer(a[0])); }},
      {"Port_OpenHexCmdGenerator", "a", On::kNoHandle,
       [](H, A a) { JX_Port_Close(JX_Port_OpenHexCmdGenerator(a[0])); }},
      {"Port_OpenTcp", "vvv", On::kNoHandle,
       [](H, A a) { JX_Port_Close(JX_Port_OpenTcp(nullptr, "127.0.0.1", a[0], a[1], a[2])); }},
      {"Port_OpenCom", "vvvvvz", On::kNoHandle,
       [&f](H, A a) { JX_Port_Close(JX_Port_OpenCom(f.pty.slavePath.c_str(), a[0], a[1], a[2], a[3], a[4], a[5])); }},
      {"Port_Write", "nv", On::kMemory, [=](H h, A a) { JX_Port_Write(h, b, a[0], u(a[1])); }},
      {"Port_Read", "nv", On::kClosedPort, [=](H h, A a) { JX_Port_Read(h, o, a[0], u(a[1])); }},
      {"Port_ReadUntilByte", "nvv", On::kClosedPort,
       [=](H h, A a) { JX_Port_ReadUntilByte(h, o, a[0], u(a[1]), a[2]); }},
      {"Port_SetDefaultWriteTimeout", "v", On::kMemory, [](H h, A a) { JX_Port_SetDefaultWriteTimeout(h, a[0]); }},
      {"Port_SetComBaudrate", "v", On::kSerial, [](H h, A a) { JX_Port_SetComBaudrate(h, a[0]); }},
      {"Port_OpenUsb", "v", On::kNoHandle, [](H, A a) { JX_Port_Close(JX_Port_OpenUsb("lp-none", a[0])); }},
      {"Port_EnumCom", "n", On::kNoHandle,
       [&f](H, A a) { JX_Port_EnumCom(reinterpret_cast<char *>(f.out.data()), a[0], &f.got); }},
      {"Port_EnumLpt", "n", On::kNoHandle,
       [&f](H, A a) { JX_Port_EnumLpt(reinterpret_cast<char *>(f.out.data()), a[0], &f.got); }},
      {"Port_EnumUsb", "n", On::kNoHandle,
       [&f](H, A a) { JX_Port_EnumUsb(reinterpret_cast<char *>(f.out.data()), a[0], &f.got); }},
      {"Port_OpenBtSpp", "v", On::kNoHandle, [](H, A a) { JX_Port_Close(JX_Port_OpenBtSpp("00:00", a[0])); }},
      {"Port_OpenBtBle", "v", On::kNoHandle, [](H, A a) { JX_Port_Close(JX_Port_OpenBtBle("00:00", a[0])); }},
      {"Port_OpenBtBleProtoV2", "v", On::kNoHandle,
       [](H, A a) { JX_Port_Close(JX_Port_OpenBtBleProtoV2("00:00", a[0])); }},
      {"Port_OpenBtBleProtoV3", "v", On::kNoHandle,
       [](H, A a) { JX_Port_Close(JX_Port_OpenBtBleProtoV3("00:00", a[0])); }},
      {"Port_OpenBtBleProtoVA", "v", On::kNoHandle,
       [](H, A a) { JX_Port_Close(JX_Port_OpenBtBleProtoVA("00:00", a[0])); }},
      {"Port_GetBtBleProtoV2PacketSendTimesListValue", "vv", On::kMemory,
       [](H h, A a) { JX_Port_GetBtBleProtoV2PacketSendTimesListValue(h, a[0], a[1]); }},
      {"rollwise_error_name", "v", On::kNoHandle, [](H, A a) { (void)rollwise_error_name(a[0]); }},

      // Receipt commands.
      {"Pos_KickOutDrawer", "vvv", On::kMemory, [](H h, A a) { JX_Pos_KickOutDrawer(h, a[0], a[1], a[2]); }},
      {"Pos_Beep", "vv", On::kMemory, [](H h, A a) { JX_Pos_Beep(h, a[0], a[1]); }},
      {"Pos_SetPrintDensity", "v", On::kMemory, [](H h, A a) { JX_Pos_SetPrintDensity(h, a[0]); }},
      {"Pos_SetPrintSpeed", "v", On::kMemory, [](H h, A a) { JX_Pos_SetPrintSpeed(h, a[0]); }},
      {"Pos_FeedLine", "v", On::kMemory, [](H h, A a) { JX_Pos_FeedLine(h, a[0]); }},
      {"Pos_FeedDot", "v", On::kMemory, [](H h, A a) { JX_Pos_FeedDot(h, a[0]); }},
      {"Pos_SetAlignment", "v", On::kMemory, [](H h, A a) { JX_Pos_SetAlignment(h, a[0]); }},
      {"Pos_SetTextLineHeight", "v", On::kMemory, [](H h, A a) { JX_Pos_SetTextLineHeight(h, a[0]); }},
      {"Pos_SetAsciiTextCharRightSpacing", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetAsciiTextCharRightSpacing(h, a[0]); }},
      {"Pos_SetKanjiTextCharSpacing", "vv", On::kMemory,
       [](H h, A a) { JX_Pos_SetKanjiTextCharSpacing(h, a[0], a[1]); }},
      {"Pos_SetAsciiTextFontType", "v", On::kMemory, [](H h, A a) { JX_Pos_SetAsciiTextFontType(h, a[0]); }},
      {"Pos_SetTextBold", "v", On::kMemory, [](H h, A a) { JX_Pos_SetTextBold(h, a[0]); }},
      {"Pos_SetTextRotate", "v", On::kMemory, [](H h, A a) { JX_Pos_SetTextRotate(h, a[0]); }},
      {"Pos_SetTextUpsideDown", "v", On::kMemory, [](H h, A a) { JX_Pos_SetTextUpsideDown(h, a[0]); }},
      {"Pos_SetTextWhiteOnBlack", "v", On::kMemory, [](H h, A a) { JX_Pos_SetTextWhiteOnBlack(h, a[0]); }},
      {"Pos_SetTextScale", "vv", On::kMemory, [](H h, A a) { JX_Pos_SetTextScale(h, a[0], a[1]); }},
      {"Pos_SetTextUnderline", "v", On::kMemory, [](H h, A a) { JX_Pos_SetTextUnderline(h, a[0]); }},
      {"Pos_SetCharacterSet", "v", On::kMemory, [](H h, A a) { JX_Pos_SetCharacterSet(h, a[0]); }},
      {"Pos_SetCharacterCodepage", "v", On::kMemory, [](H h, A a) { JX_Pos_SetCharacterCodepage(h, a[0]); }},
      {"Pos_SetMultiByteEncoding", "v", On::kMemory, [](H h, A a) { JX_Pos_SetMultiByteEncoding(h, a[0]); }},
      {"Pos_SetHorizontalAbsolutePrintPosition", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetHorizontalAbsolutePrintPosition(h, a[0]); }},
      {"Pos_SetHorizontalRelativePrintPosition", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetHorizontalRelativePrintPosition(h, a[0]); }},
      {"Pos_SetVerticalAbsolutePrintPosition", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetVerticalAbsolutePrintPosition(h, a[0]); }},
      {"Pos_SetVerticalRelativePrintPosition", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetVerticalRelativePrintPosition(h, a[0]); }},
      {"Pos_SetPrintAreaLeftMargin", "v", On::kMemory, [](H h, A a) { JX_Pos_SetPrintAreaLeftMargin(h, a[0]); }},
      {"Pos_SetPrintAreaWidth", "v", On::kMemory, [](H h, A a) { JX_Pos_SetPrintAreaWidth(h, a[0]); }},
      {"Pos_SetMovementUnit", "vv", On::kMemory, [](H h, A a) { JX_Pos_SetMovementUnit(h, a[0], a[1]); }},
      {"Pos_PrintHorizontalLine", "vv", On::kMemory, [](H h, A a) { JX_Pos_PrintHorizontalLine(h, a[0], a[1]); }},
      {"Pos_PrintHorizontalLineSpecifyThickness", "vvv", On::kMemory,
       [](H h, A a) { JX_Pos_PrintHorizontalLineSpecifyThickness(h, a[0], a[1], a[2]); }},
      {"Pos_PrintMultipleHorizontalLinesAtOneRow", "v", On::kMemory,
       [&f](H h, A a) { JX_Pos_PrintMultipleHorizontalLinesAtOneRow(h, a[0], f.starts.data(), f.ends.data()); }},
      {"Pos_PrintTextInBytes", "n", On::kMemory, [=](H h, A a) { JX_Pos_PrintTextInBytes(h, b, a[0]); }},

      // Receipt symbols and pictures.
      {"Pos_SetBarcodeUnitWidth", "v", On::kMemory, [](H h, A a) { JX_Pos_SetBarcodeUnitWidth(h, a[0]); }},
      {"Pos_SetBarcodeHeight", "v", On::kMemory, [](H h, A a) { JX_Pos_SetBarcodeHeight(h, a[0]); }},
      {"Pos_SetBarcodeReadableTextPosition", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetBarcodeReadableTextPosition(h, a[0]); }},
      {"Pos_SetBarcodeReadableTextFontType", "v", On::kMemory,
       [](H h, A a) { JX_Pos_SetBarcodeReadableTextFontType(h, a[0]); }},
      {"Pos_PrintBarcode", "v", On::kMemory, [=](H h, A a) { JX_Pos_PrintBarcode(h, a[0], t); }},
      {"Pos_PrintQRCode", "vv", On::kMemory, [=](H h, A a) { JX_Pos_PrintQRCode(h, a[0], a[1], t); }},
      {"Pos_PrintQRCodeUseImageCmd", "vvvv", On::kMemory,
       [=](H h, A a) { JX_Pos_PrintQRCodeUseImageCmd(h, t, a[0], a[1], a[2], a[3]); }},
      {"Pos_PrintQRCodeUseEpsonCmd", "vv", On::kMemory,
       [=](H h, A a) { JX_Pos_PrintQRCodeUseEpsonCmd(h, a[0], a[1], t); }},
      {"Pos_PrintPDF417BarcodeUseEpsonCmd", "vvvvvv", On::kMemory,
       [=](H h, A a) { JX_Pos_PrintPDF417BarcodeUseEpsonCmd(h, a[0], a[1], a[2], a[3], a[4], a[5], t); }},
      {"Pos_PrintDoubleQRCode", "vvvvvvv", On::kMemory,
       [=](H h, A a) { JX_Pos_PrintDoubleQRCode(h, a[0], a[1], a[2], a[3], t, a[4], a[5], a[6], t); }},
      {"Pos_PrintRasterImageFromData", "vvnvv", On::kMemory,
       [&f](H h, A a) { JX_Pos_PrintRasterImageFromData(h, a[0], a[1], f.bmp.data(), a[2], a[3], a[4]); },
       static_cast<int>(f.bmp.size())},
      {"Pos_PrintRasterImageFromFile", "vvvv", On::kMemory,
       [&f](H h, A a) { JX_Pos_PrintRasterImageFromFile(h, a[0], a[1], f.bmpPath.c_str(), a[2], a[3]); }},
      {"Pos_PrintRasterImageFromPixels", "nvvvvvv", On::kMemory,
       [=](H h, A a) { JX_Pos_PrintRasterImageFromPixels(h, b, a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }},

      // Page mode.
      {"Page_SetPageArea", "vvvv", On::kMemory, [](H h, A a) { JX_Page_SetPageArea(h, a[0], a[1], a[2], a[3]); }},
      {"Page_SetPageDrawDirection", "v", On::kMemory, [](H h, A a) { JX_Page_SetPageDrawDirection(h, a[0]); }},
      {"Page_SelectPageModeEx", "vvvvvv", On::kMemory,
       [](H h, A a) { JX_Page_SelectPageModeEx(h, a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"Page_DrawText", "pp", On::kPageLayouts, [=](H h, A a) { JX_Page_DrawText(h, a[0], a[1], t); }},
      {"Page_DrawTextInUTF8", "pp", On::kPageLayouts, [=](H h, A a) { JX_Page_DrawTextInUTF8(h, a[0], a[1], w); }},
      {"Page_DrawTextInGBK", "pp", On::kPageLayouts, [=](H h, A a) { JX_Page_DrawTextInGBK(h, a[0], a[1], w); }},
      {"Page_DrawTextInBIG5", "pp", On::kPageLayouts, [=](H h, A a) { JX_Page_DrawTextInBIG5(h, a[0], a[1], w); }},
      {"Page_DrawTextInShiftJIS", "pp", On::kPageLayouts,
       [=](H h, A a) { JX_Page_DrawTextInShiftJIS(h, a[0], a[1], w); }},
      {"Page_DrawTextInEUCKR", "pp", On::kPageLayouts, [=](H h, A a) { JX_Page_DrawTextInEUCKR(h, a[0], a[1], w); }},
      {"Page_DrawBarcode", "ppv", On::kPageLayouts, [=](H h, A a) { JX_Page_DrawBarcode(h, a[0], a[1], a[2], t); }},
      {"Page_DrawQRCode", "ppvv", On::kPageLayouts,
       [=](H h, A a) { JX_Page_DrawQRCode(h, a[0], a[1], a[2], a[3], t); }},
      {"Page_DrawRasterImageFromData", "ppvvnv", On::kPageLayouts,
       [&f](H h, A a) {
         // Kinds "ppvvnv": a[0] and a[1] are page coordinates, a[2] and a[3] take any value, a[4]
         // is the BMP length set by this row's override, and a[5] takes any value.
         JX_Page_DrawRasterImageFromData(h, a[0], a[1], a[2], a[3], f.bmp.data(), a[4], a[5]);
       },
       static_cast<int>(f.bmp.size())},
      {"Page_DrawRasterImageFromFile", "ppvvv", On::kPageLayouts,
       [&f](H h, A a) { JX_Page_DrawRasterImageFromFile(h, a[0], a[1], a[2], a[3], f.bmpPath.c_str(), a[4]); }},
      {"Page_DrawRasterImageFromPixels", "ppnvvvvv", On::kPageLayouts,
       [=](H h, A a) { JX_Page_DrawRasterImageFromPixels(h, a[0], a[1], b, a[2], a[3], a[4], a[5], a[6], a[7]); }},
      {"Page_DrawRect", "ppvvv", On::kPageLayouts, [](H h, A a) { JX_Page_DrawRect(h, a[0], a[1], a[2], a[3], a[4]); }},
      {"Page_DrawBox", "ppvvvv", On::kPageLayouts,
       [](H h, A a) { JX_Page_DrawBox(h, a[0], a[1], a[2], a[3], a[4], a[5]); }},

      // Label mode.
      {"Label_PageBegin", "vvvvv", On::kMemory,
       [](H h, A a) { JX_Label_PageBegin(h, a[0], a[1], a[2], a[3], a[4]); }},
      {"Label_PagePrint", "v", On::kMemory, [](H h, A a) { JX_Label_PagePrint(h, a[0]); }},
      {"Label_DrawText", "vvvv", On::kMemory, [=](H h, A a) { JX_Label_DrawText(h, a[0], a[1], a[2], a[3], t); }},
      {"Label_DrawTextInBytes", "vvvvn", On::kMemory,
       [=](H h, A a) { JX_Label_DrawTextInBytes(h, a[0], a[1], a[2], a[3], b, a[4]); }},
      {"Label_DrawTextInUTF8", "vvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawTextInUTF8(h, a[0], a[1], a[2], a[3], w); }},
      {"Label_DrawTextInGBK", "vvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawTextInGBK(h, a[0], a[1], a[2], a[3], w); }},
      {"Label_DrawTextInBIG5", "vvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawTextInBIG5(h, a[0], a[1], a[2], a[3], w); }},
      {"Label_DrawTextInShiftJIS", "vvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawTextInShiftJIS(h, a[0], a[1], a[2], a[3], w); }},
      {"Label_DrawTextInEUCKR", "vvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawTextInEUCKR(h, a[0], a[1], a[2], a[3], w); }},
      {"Label_DrawBarcode", "vvvvvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawBarcode(h, a[0], a[1], a[2], a[3], a[4], a[5], a[6], t); }},
      {"Label_DrawBarcode_NoSetPosition", "vvvvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawBarcode_NoSetPosition(h, a[0], a[1], a[2], a[3], a[4], a[5], t); }},
      {"Label_DrawQRCode", "vvvvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawQRCode(h, a[0], a[1], a[2], a[3], a[4], a[5], t); }},
      {"Label_DrawQRCodeInBytes", "vvvvvvn", On::kMemory,
       [=](H h, A a) { JX_Label_DrawQRCodeInBytes(h, a[0], a[1], a[2], a[3], a[4], a[5], b, a[6]); }},
      {"Label_DrawQRCodeInUTF8", "vvvvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawQRCodeInUTF8(h, a[0], a[1], a[2], a[3], a[4], a[5], w); }},
      {"Label_DrawPDF417Code", "vvvvvvv", On::kMemory,
       [=](H h, A a) { JX_Label_DrawPDF417Code(h, a[0], a[1], a[2], a[3], a[4], a[5], a[6], t); }},
      {"Label_DrawRect", "vvvvv", On::kMemory, [](H h, A a) { JX_Label_DrawRect(h, a[0], a[1], a[2], a[3], a[4]); }},
      {"Label_DrawBox", "vvvvvv", On::kMemory,
       [](H h, A a) { JX_Label_DrawBox(h, a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"Label_DrawLine", "vvvvvv", On::kMemory,
       [](H h, A a) { JX_Label_DrawLine(h, a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"Label_DrawImageFromData", "vvvvnvv", On::kMemory,
       [&f](H h, A a) {
         // Kinds "vvvvnvv": a[4] is the only buffer length, and this row's override sets it to
         // bmp.size().
         JX_Label_DrawImageFromData(h, a[0], a[1], a[2], a[3], f.bmp.data(), a[4], a[5], a[6]);
       },
       static_cast<int>(f.bmp.size())},
      {"Label_DrawImageFromFile", "vvvvvv", On::kMemory,
       [&f](H h, A a) { JX_Label_DrawImageFromFile(h, a[0], a[1], a[2], a[3], f.bmpPath.c_str(), a[4], a[5]); }},
      {"Label_DrawImageFromPixels", "vvnvvvvvv", On::kMemory,
       [=](H h, A a) {
         // Nine letters for nine integers. a[2] is the length of `b` and keeps the default of 64.
         JX_Label_DrawImageFromPixels(h, a[0], a[1], b, a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
       }},

      // Black mark paper, settings packages, status.
      {"BlackMark_SetBlackMarkMaxFindLength", "v", On::kMemory,
       [](H h, A a) { JX_BlackMark_SetBlackMarkMaxFindLength(h, a[0]); }},
      {"BlackMark_SetBlackMarkPaperPrintPosition", "v", On::kMemory,
       [](H h, A a) { JX_BlackMark_SetBlackMarkPaperPrintPosition(h, a[0]); }},
      {"BlackMark_SetBlackMarkPaperCutPosition", "v", On::kMemory,
       [](H h, A a) { JX_BlackMark_SetBlackMarkPaperCutPosition(h, a[0]); }},
      {"Settings_Hardware_SetPrintSpeed", "v", On::kMemory,
       [](H h, A a) { JX_Settings_Hardware_SetPrintSpeed(h, a[0]); }},
      {"Printer_GetPrinterFirmwareVersion", "n", On::kMemory,
       [&f](H h, A a) { JX_Printer_GetPrinterFirmwareVersion(h, reinterpret_cast<char *>(f.out.data()), a[0], &f.got); }},
      {"Pos_QueryRTStatus", "v", On::kClosedPort, [](H h, A a) { JX_Pos_QueryRTStatus(h, a[0]); }},
      {"Pos_QueryPrintResult", "v", On::kClosedPort, [](H h, A a) { JX_Pos_QueryPrintResult(h, a[0]); }},
      {"Pos_SetExitQueryCmd", "v", On::kMemory, [](H h, A a) { JX_Pos_SetExitQueryCmd(h, a[0]); }},

      // Maintenance.
      {"Proto_OpenCom", "vvvv", On::kNoHandle,
       [&f](H, A a) { JX_Port_Close(JX_Proto_OpenCom(f.pty.slavePath.c_str(), a[0], a[1], a[2], a[3])); }},
      {"Proto_OpenUdp", "vv", On::kNoHandle,
       [](H, A a) { JX_Port_Close(JX_Proto_OpenUdp("127.0.0.1", a[0], "127.0.0.1", a[1])); }},
      {"Proto_SetComBaudrate", "v", On::kSerial, [](H h, A a) { JX_Proto_SetComBaudrate(h, a[0]); }},
      {"Proto_SetWorkEnabled", "v", On::kMemory, [](H h, A a) { JX_Proto_SetWorkEnabled(h, a[0]); }},
      {"Proto_SendPackageAndRecvResponseWithRetry", "vvvnvvnv", On::kClosedPort,
       [=, &f](H h, A a) {
         // a[3] gives the length of `b` and a[6] the length of `o`, both 64 at base. a[2], a[4]
         // and a[5] reach the function as unsigned through u. The received count goes to f.got.
         JX_Proto_SendPackageAndRecvResponseWithRetry(h, a[0], a[1], u(a[2]), a[3], b, u(a[4]), u(a[5]), a[6], o,
                                                      &f.got, a[7]);
       }},
      {"Proto_CommunicationTest", "vvvnv", On::kClosedPort,
       [=, &f](H h, A a) { JX_Proto_CommunicationTest(h, a[0], u(a[1]), u(a[2]), a[3], o, &f.got, a[4]); }},
      {"Proto_ClearParameters", "vvvv", On::kClosedPort,
       [=](H h, A a) { JX_Proto_ClearParameters(h, a[0], u(a[1]), u(a[2]), a[3]); }},
      {"Proto_QueryBatteryLevel", "v", On::kClosedPort, [=](H h, A a) { JX_Proto_QueryBatteryLevel(h, u(a[0])); }},
      {"Proto_QuerySerialNumber", "nv", On::kClosedPort,
       [=](H h, A a) { JX_Proto_QuerySerialNumber(h, o, a[0], u(a[1])); }},
      {"Proto_SendDataWithRetry", "vvvnvvvv", On::kClosedPort,
       [=](H h, A a) {
         // a[3] gives the length of `b`. a[2], a[5] and a[6] are reinterpreted as unsigned, while
         // a[4] stays a plain int.
         JX_Proto_SendDataWithRetry(h, a[0], a[1], u(a[2]), a[3], b, a[4], u(a[5]), u(a[6]), a[7]);
       }},
      {"Proto_RecvDataWithRetry", "vvvvvnv", On::kClosedPort,
       [=, &f](H h, A a) {
         // a[5] gives the length of `o`. a[2], a[3] and a[4] are passed as unsigned.
         JX_Proto_RecvDataWithRetry(h, a[0], a[1], u(a[2]), u(a[3]), u(a[4]), a[5], o, &f.got, a[6]);
       }},
      {"Proto_SetPTPBasicParameters", "vvvvvvvvv", On::kMemory,
       [=](H h, A a) {
         // Only the first of the nine integers reaches the function as unsigned. The other eight
         // pass through unchanged.
         JX_Proto_SetPTPBasicParameters(h, u(a[0]), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
       }},
      {"Proto_ReadFlash", "vn", On::kClosedPort,
       [=, &f](H h, A a) { JX_Proto_ReadFlash(h, u(a[0]), o, a[1], &f.cancel, nullptr, nullptr); }},
      {"Proto_UpdateProgramFromData", "n", On::kClosedPort,
       [=, &f](H h, A a) { JX_Proto_UpdateProgramFromData(h, b, a[0], &f.cancel, nullptr, nullptr); }},
      {"CRC_Encrypt", "n", On::kNoHandle, [=, &f](H, A a) { JX_CRC_Encrypt(b, a[0], o, &f.got); }},

      // Handle-free imaging helpers.
      {"Image_GetCompressToJBIGDataLength", "nvvvvv", On::kNoHandle,
       [=](H, A a) { JX_Image_GetCompressToJBIGDataLength(b, a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"Image_GetCompressToJBIGDataBytes", "nvvvvvn", On::kNoHandle,
       [=](H, A a) { JX_Image_GetCompressToJBIGDataBytes(b, a[0], a[1], a[2], a[3], a[4], a[5], o, a[6]); }},
      {"Image_DecodeImageSizeFromJBIGData", "n", On::kNoHandle,
       [&f](H, A a) { JX_Image_DecodeImageSizeFromJBIGData(f.jbig.data(), a[0], &f.got, &f.got); },
       static_cast<int>(f.jbig.size())},
      {"Image_DecodeRGBAImageFromJBIGData", "nvv", On::kNoHandle,
       [&f](H, A a) {
         // a[0] is the JBIG length, overridden to jbig.size(). a[1] and a[2] are cast to uint32_t,
         // so -1 arrives as 4294967295. Both decoded dimensions are written to f.got.
         JX_Image_DecodeRGBAImageFromJBIGData(f.jbig.data(), a[0], static_cast<uint32_t>(a[1]),
                                              static_cast<uint32_t>(a[2]), f.pixels32.data(), &f.got, &f.got);
       },
       static_cast<int>(f.jbig.size())},
      {"Barcode_GetBarcodeWidth", "vv", On::kNoHandle, [=](H, A a) { JX_Barcode_GetBarcodeWidth(a[0], a[1], t); }},
      {"Barcode_GetBarcodeRGBAData", "vvvvn", On::kNoHandle,
       [=, &f](H, A a) {
         // a[3] feeds both uint32_t parameters, so they always receive the same bits. a[4] gives
         // the pixel buffer's length and keeps the default of 64.
         JX_Barcode_GetBarcodeRGBAData(a[0], a[1], a[2], static_cast<uint32_t>(a[3]), static_cast<uint32_t>(a[3]), t,
                                       f.pixels32.data(), a[4], &f.got, &f.got);
       }},
      {"Qrcode_GetQrcodeWidth", "vv", On::kNoHandle, [=](H, A a) { JX_Qrcode_GetQrcodeWidth(t, a[0], a[1]); }},
      {"Qrcode_GetQrcodeRGBAData", "vvvvn", On::kNoHandle,
       [=, &f](H, A a) {
         // a[2] and a[3] are cast to uint32_t separately. a[4] gives the length of pixels32.
         JX_Qrcode_GetQrcodeRGBAData(t, a[0], a[1], static_cast<uint32_t>(a[2]), static_cast<uint32_t>(a[3]),
                                     f.pixels32.data(), a[4], &f.got, &f.got);
       }},
  };
}

// Returns the values one argument takes while the others stay at their base. For example, 'n' with
// length 64 gives {INT_MIN, -1, 0, 64}.
std::vector<int> ValuesOf(char kind, int length) {
  switch (kind) {
    case 'n': return {INT_MIN, -1, 0, length};
    // 1 << 20 is 1048576, the 1 MiB ceiling for an allocation the caller requests.
    case 'a': return {INT_MIN, -1, 0, 1, 1 << 20};
    case 'z': return {0};
    case 'p': return {std::begin(kPageCoordinates), std::end(kPageCoordinates)};
    // 'v' and any letter not listed above land here.
    default: return {std::begin(kValues), std::end(kValues)};
  }
}

// The value an argument holds while another one varies: a buffer length at its true size, a `z`
// switch at 0, and every other kind at 1. For example, kinds "nv" with length 64 gives the base
// {64, 1}.
int BaseOf(char kind, int length) { return kind == 'n' ? length : kind == 'z' ? 0 : 1; }

// The argument lists of one entry: each argument through its values with
// the others at their base, then every argument at the same extreme.
std::vector<std::vector<int>> ArgumentLists(const Entry &e) {
  // Example with kinds "nv" and length 64. The first loop makes 4 lists that vary `n` while v = 1
  // ({INT_MIN, 1} … {64, 1}), then 5 lists that vary `v` while n = 64. The second loop adds 5
  // more, giving 14 lists in all.
  const std::string kinds = e.kinds;
  std::vector<int> base;
  for (char k : kinds) base.push_back(BaseOf(k, e.length));
  std::vector<std::vector<int>> lists;
  // Each list starts as a full copy of the base and changes exactly one position, so a failure can
  // be traced to a single argument.
  for (size_t i = 0; i < kinds.size(); ++i) {
    for (int v : ValuesOf(kinds[i], e.length)) {
      lists.push_back(base);
      lists.back()[i] = v;
    }
  }
  // Repeated lists are not removed. With "nv", the list {64, INT_MIN} appears in both loops.
  for (int v : kValues) {
    std::vector<int> all = base;
    for (size_t i = 0; i < kinds.size(); ++i)
      if (kinds[i] == 'v' || kinds[i] == 'p') all[i] = v;
    lists.push_back(all);
  }
  return lists;
}

// Records every setting page mode places objects by at `v`, and the direction.
void SetPageLayout(JX_HANDLE h, int v, int direction) {
  // Results are not checked. Whatever the handle accepts at INT_MIN or INT_MAX becomes the state
  // the following page-mode draws compute sizes and positions from.
  JX_Page_SetPageArea(h, v, v, v, v);
  // The test passes direction 0 and then 1, so each extreme is combined with both directions.
  JX_Page_SetPageDrawDirection(h, direction);
  // Sets both scale factors to the same extreme.
  JX_Pos_SetTextScale(h, v, v);
  JX_Pos_SetBarcodeUnitWidth(h, v);
  JX_Pos_SetBarcodeHeight(h, v);
  JX_Pos_SetBarcodeReadableTextPosition(h, v);
  JX_Pos_SetBarcodeReadableTextFontType(h, v);
}

// The functions that send datagrams (discovery, address and name
// configuration, Airkiss) take their extremes in their own tests, inside a
// private network where a broadcast reaches nothing but loopback.
const std::set<std::string> kSendDatagrams = {"JX_Port_EnumNetPrinter", "JX_UDPBroadcast_ConfigIP",
                                              "JX_UDPBroadcast_ConfigName",
                                              "JX_UDPBroadcast_ConfirmConfiguration", "JX_Airkiss_ConfigWireless"};

// A function added to the table with an integer parameter needs its row
// above (or a place among those that send datagrams).
TEST(ExportedIntArguments, EveryExportedFunctionWithAnIntegerHasItsRow) {
  // The fixtures are built only because ExportedFunctions needs them to make its lambdas. No call
  // is made here, although the constructor still opens the pseudo-terminal and writes the BMP.
  Fixtures f;
  std::set<std::string> rows;
  for (const Entry &e : ExportedFunctions(f)) {
    const std::string name = e.name;
    // rfind(..., 0) == 0 is a prefix test. "Pos_Beep" becomes "JX_Pos_Beep", while
    // "rollwise_error_name" stays as it is.
    rows.insert(name.rfind("rollwise_", 0) == 0 ? name : "JX_" + name);
  }
// Expanded once for each function in the exported list. Each name with an integer parameter must
// have a row or be listed in kSendDatagrams. Matched names are erased, so any names left
// afterwards belong to rows for functions that have no integer parameter.
#define ROLLWISE_EXPECT_ROW(name, takes_handle, has_integer, call)                          \
  if (has_integer) {                                                                        \
    EXPECT_TRUE(rows.count(#name) || kSendDatagrams.count(#name)) << #name " has no row";   \
    rows.erase(#name);                                                                      \
  }
  // A function added to the exported list is checked here without any edit to this test.
  ROLLWISE_EXPORTED_FUNCTIONS(ROLLWISE_EXPECT_ROW)
#undef ROLLWISE_EXPECT_ROW
  for (const std::string &stray : rows) ADD_FAILURE() << stray << " has a row but no integer parameter";
}

// For each row, runs every argument list from ArgumentLists on the handle its `on` field chooses.
// The pass condition is that nothing aborts, hangs or overflows under the sanitizer.
TEST(ExportedIntArguments, EveryIntegerArgumentTakesTheExtremes) {
  Fixtures f;
  // Without the pseudo-terminal or the JBIG data, the serial and decode rows would only exercise
  // their trivial failure paths.
  ASSERT_FALSE(f.pty.slavePath.empty());
  ASSERT_FALSE(f.jbig.empty());
  for (const Entry &e : ExportedFunctions(f)) {
    SCOPED_TRACE(e.name);
    // New handles are made for each row, so settings one row leaves behind never reach the next.
    // The 1 MiB buffer gives writes room to succeed.
    MemoryHandle memory(1 << 20);
    MemoryHandle closed(64);
    // Keeps the handle itself valid while its port is closed, so waiting calls get past the handle
    // check and then end at once.
    closed.ClosePortOnly();
    JX_HANDLE serial = nullptr;
    if (e.on == On::kSerial) {
      // Opened at 9600 baud, 8 data bits and zeros elsewhere, and only for kSerial rows. For every
      // other row, serial stays null.
      serial = JX_Port_OpenCom(f.pty.slavePath.c_str(), 9600, 8, 0, 0, 0, 0);
      ASSERT_NE(serial, nullptr) << rollwise_last_error_message();
    }
    // kMemory and kPageLayouts both fall through to the memory handle.
    const JX_HANDLE handle = e.on == On::kClosedPort ? closed.get()
                             : e.on == On::kSerial   ? serial
                             : e.on == On::kNoHandle ? nullptr
                                                     : memory.get();
    // Clears the buffer after every call so output does not pile up across many argument lists.
    // The Clear also runs when this row uses a different handle.
    auto callAll = [&] {
      for (const std::vector<int> &args : ArgumentLists(e)) {
        e.call(handle, args.data());
        memory.Clear();
      }
    };
    // The first pass uses a new handle's settings. Only kPageLayouts rows continue to the extreme
    // settings below.
    callAll();
    if (e.on == On::kPageLayouts) {
      // Four rounds in this order: INT_MIN with direction 0, INT_MIN with direction 1, INT_MAX
      // with direction 0, INT_MAX with direction 1. Each SetPageLayout call overwrites the
      // settings from the previous round.
      for (int v : {INT_MIN, INT_MAX}) {
        for (int direction : {0, 1}) {
          SCOPED_TRACE(testing::Message() << "settings at " << v << ", direction " << direction);
          SetPageLayout(handle, v, direction);
          callAll();
        }
      }
    }
    // Closes the serial handle opened for this row. For every other row, the argument is null.
    JX_Port_Close(serial);
  }
}

}  // namespace
