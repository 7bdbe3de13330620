// The public header's names against what the library and the virtual
// printer do with them: the version, the C view of the header, the two QR
// level scales, pixel layouts, binarization and compression, page
// placement, serial settings, both families of barcode types, and the
// real-time and pushed status bits.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "tests/imaging/symbol_readers.h"
#include "tests/support/pty_port.h"
#include "tests/support/vprinter_process.h"
#include "tests/support/temp_folder.h"

#ifndef ROLLWISE_PROJECT_VERSION
#error "ROLLWISE_PROJECT_VERSION must carry the build's project version"
#endif

// Built from public_header_c_check.c, compiled as C.
extern "C" {
// These return the header macros' results as a C compiler computes them, for comparison with the
// C++ results below.
unsigned int rollwise_c_rt_status_byte(int status, int n);
int rollwise_c_label_text_style(int rotation, int width, int height);
}

namespace {

using Bytes = std::vector<uint8_t>;

// The port is a 1 MiB memory buffer that collects everything sent to it. It is closed when the
// holder goes out of scope.
struct MemoryHandle {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(1 << 20);
  ~MemoryHandle() { JX_Port_Close(h); }
  // The bytes are copied out and the buffer is cleared, so each Take returns only what was sent
  // since the previous one.
  Bytes Take() {
    const uint8_t *data = JX_Port_GetMemoryBufferDataPointer(h);
    Bytes out(data, data + JX_Port_GetMemoryBufferDataLength(h));
    JX_Port_ClearMemoryBufferData(h);
    return out;
  }
};

// The dots of GS v 0 blocks, one row of '1' (black) and '0' per line.
std::vector<std::string> RasterRows(const Bytes &bytes, int width) {
  std::vector<std::string> rows;
  size_t at = 0;
  // The loop reads back-to-back GS v 0 blocks, each with an 8-byte header: the bytes per row are
  // little-endian at offsets 4 and 5, and the row count at 6 and 7. It stops at the first other
  // bytes or at a truncated header.
  while (at + 8 <= bytes.size() && bytes[at] == 0x1D && bytes[at + 1] == 0x76 && bytes[at + 2] == 0x30) {
    const size_t perRow = bytes[at + 4] | bytes[at + 5] << 8, count = bytes[at + 6] | bytes[at + 7] << 8;
    at += 8;
    for (size_t r = 0; r < count && at + perRow <= bytes.size(); ++r, at += perRow) {
      std::string row;
      // Bit 7 of each byte is the leftmost dot, and padding bits past width are ignored. For
      // example, a one-byte row of 0x40 with width 2 gives "01".
      for (int x = 0; x < width; ++x) row += (bytes[at + size_t(x) / 8] >> (7 - x % 8)) & 1 ? '1' : '0';
      rows.push_back(row);
    }
  }
  return rows;
}

TEST(PublicHeader, VersionMatchesTheBuildAndTheLibrary) {
  const std::string dotted = std::to_string(ROLLWISE_VERSION_MAJOR) + "." + std::to_string(ROLLWISE_VERSION_MINOR) +
                             "." + std::to_string(ROLLWISE_VERSION_PATCH);
  EXPECT_EQ(dotted, ROLLWISE_PROJECT_VERSION);
  // The packed number gives two decimal digits each to minor and patch. For example, 1.2.3 is
  // 10203.
  EXPECT_EQ(ROLLWISE_VERSION_NUMBER,
            ROLLWISE_VERSION_MAJOR * 10000 + ROLLWISE_VERSION_MINOR * 100 + ROLLWISE_VERSION_PATCH);
  // rfind at position 0 is a prefix test. The library's version must start with the dotted version
  // followed by a further dot.
  EXPECT_EQ(std::string(JX_Library_Version()).rfind(dotted + ".", 0), 0u) << JX_Library_Version();
}

// The function-like names must compute the same in a C caller, also for a
// status whose top byte has its sign bit set.
TEST(PublicHeader, FunctionLikeNamesComputeTheSameInC) {
  // 0x92F0801A has the sign bit set in its top byte, and -1 has 0xFF in every byte. These catch
  // sign extension in the C shift.
  for (int status : {0x1232521A, static_cast<int>(0x92F0801Au), -1})
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << std::hex << status << " byte " << n);
      EXPECT_EQ(rollwise_c_rt_status_byte(status, n), ROLLWISE_RT_STATUS_BYTE(status, n));
      // Byte n counts from the low end. For 0x1232521A, byte 1 is 0x1A and byte 4 is 0x12.
      EXPECT_EQ(ROLLWISE_RT_STATUS_BYTE(status, n), (static_cast<unsigned>(status) >> (8 * (n - 1))) & 0xFFu);
    }
  for (int factor : {1, 2, 16})
    EXPECT_EQ(rollwise_c_label_text_style(ROLLWISE_LABEL_ROTATE_270, factor, factor),
              ROLLWISE_LABEL_TEXT_BOLD | ROLLWISE_LABEL_TEXT_ROTATE(ROLLWISE_LABEL_ROTATE_270) |
                  ROLLWISE_LABEL_TEXT_WIDTH(factor) | ROLLWISE_LABEL_TEXT_HEIGHT(factor));
  // This pins the packed value itself, not just agreement between C and C++.
  EXPECT_EQ(ROLLWISE_LABEL_TEXT_WIDTH(2) | ROLLWISE_LABEL_TEXT_HEIGHT(3) | ROLLWISE_LABEL_TEXT_ROTATE(1), 0x2110);
}

// The printer's QR commands count levels from 1, the software QR functions
// from 0: the same name must give the same symbol through both.
TEST(PublicHeader, PrinterAndSoftwareQrLevelsNameTheSameCorrection) {
  struct Case {
    const char *name;
    int printer, software;
    int widths[3];  // for texts of 11, 14 and 17 bytes
  };
  // The byte capacities of versions 1 to 3 (L 17/32/53, M 14/26/42, Q 11/20/32,
  // H 7/14/24) tell the four levels apart by symbol width.
  const Case cases[] = {
      {"L", ROLLWISE_POS_QR_LEVEL_L, ROLLWISE_QRCODE_LEVEL_L, {21, 21, 21}},
      {"M", ROLLWISE_POS_QR_LEVEL_M, ROLLWISE_QRCODE_LEVEL_M, {21, 21, 25}},
      {"Q", ROLLWISE_POS_QR_LEVEL_Q, ROLLWISE_QRCODE_LEVEL_Q, {21, 25, 25}},
      {"H", ROLLWISE_POS_QR_LEVEL_H, ROLLWISE_QRCODE_LEVEL_H, {25, 25, 29}},
  };
  MemoryHandle port;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string texts[] = {std::string(11, 'Q'), std::string(14, 'Q'), std::string(17, 'Q')};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(JX_Qrcode_GetQrcodeWidth(texts[i].c_str(), ROLLWISE_QR_VERSION_AUTO, c.software), c.widths[i]);

    const std::string &text = texts[2];
    const int w = c.widths[2];
    // The buffer holds one 32-bit RGBA pixel per module, and its size is passed in bytes.
    std::vector<uint32_t> modules(size_t(w) * w);
    int width = 0, height = 0;
    ASSERT_EQ(JX_Qrcode_GetQrcodeRGBAData(text.c_str(), ROLLWISE_QR_VERSION_AUTO, c.software, 0, 1, modules.data(),
                                          int(modules.size() * 4), &width, &height),
              1);
    ASSERT_EQ(width, w);
    std::vector<std::string> drawn(static_cast<size_t>(w));
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) drawn[size_t(y)] += modules[size_t(y) * w + x] ? '1' : '0';

    // The same text is printed as an image at the printer's level, uncompressed, so RasterRows can
    // read the GS v 0 blocks. Equal rows show that both level names chose the same correction.
    ASSERT_EQ(JX_Pos_PrintQRCodeUseImageCmd(port.h, text.c_str(), ROLLWISE_QR_VERSION_AUTO, 1, c.printer,
                                            ROLLWISE_COMPRESSION_NONE),
              1);
    EXPECT_EQ(RasterRows(port.Take(), w), drawn);
  }
}

// One picture in every pixel layout, coded through the same path: each
// layout name must read its bytes as that layout says.
TEST(PublicHeader, PixelFormatsNameTheirByteLayouts) {
  const int w = 24, h = 16;
  uint32_t seed = 12345;
  // This is a linear congruential generator with a fixed seed, so the picture is the same on every
  // run. It returns bits 16 to 23 of the state.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  struct Pixel {
    uint8_t r, g, b, a;
  };
  std::vector<Pixel> picture(size_t(w) * h);
  // An alpha byte below 32 gives roughly one transparent pixel in eight.
  for (auto &p : picture) p = {uint8_t(next()), uint8_t(next()), uint8_t(next()), uint8_t(next() < 32 ? 0 : 255)};

  // Without an alpha byte, a transparent pixel is given as white.
  auto pack = [&](const std::string &layout) {
    Bytes out;
    const bool alpha = layout.find('A') != std::string::npos;
    for (const auto &p : picture)
      for (char channel : layout) {
        const bool white = !alpha && p.a == 0;
        out.push_back(channel == 'A' ? p.a : white ? 255 : channel == 'R' ? p.r : channel == 'G' ? p.g : p.b);
      }
    return out;
  };
  // The helper asks for the compressed length first, then fills a buffer of that size. A length
  // that is not positive gives an empty result.
  auto jbig = [](const Bytes &pixels, int width, int height, int stride, int format) {
    const int n = JX_Image_GetCompressToJBIGDataLength(pixels.data(), int(pixels.size()), width, height, stride, format,
                                                       ROLLWISE_BINARIZE_ORDERED_DITHER);
    Bytes out(size_t(n > 0 ? n : 0));
    if (n > 0)
      JX_Image_GetCompressToJBIGDataBytes(pixels.data(), int(pixels.size()), width, height, stride, format,
                                          ROLLWISE_BINARIZE_ORDERED_DITHER, out.data(), n);
    return out;
  };

  // The RGB coding is the reference that every other layout must reproduce byte for byte.
  const Bytes colour = jbig(pack("RGB"), w, h, 3 * w, ROLLWISE_PIXEL_FORMAT_RGB);
  ASSERT_FALSE(colour.empty());
  struct Case {
    int format;
    const char *layout;
  };
  const Case colours[] = {
      {ROLLWISE_PIXEL_FORMAT_BGR, "BGR"},   {ROLLWISE_PIXEL_FORMAT_ARGB, "ARGB"}, {ROLLWISE_PIXEL_FORMAT_RGBA, "RGBA"},
      {ROLLWISE_PIXEL_FORMAT_ABGR, "ABGR"}, {ROLLWISE_PIXEL_FORMAT_BGRA, "BGRA"},
  };
  for (const auto &c : colours) {
    SCOPED_TRACE(c.layout);
    // Rows have no padding: the stride is the bytes per pixel times the width.
    const int stride = int(std::string(c.layout).size()) * w;
    EXPECT_EQ(jbig(pack(c.layout), w, h, stride, c.format), colour);
  }
  // The picture tells the channel orders apart.
  EXPECT_NE(jbig(pack("BGR"), w, h, 3 * w, ROLLWISE_PIXEL_FORMAT_RGB), colour);

  // Black and white: grey bytes, and bits in either order within a byte.
  Bytes grey, msbFirst(size_t(w / 8) * h), lsbFirst(size_t(w / 8) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // About half the dots are black.
      const bool black = next() < 128;
      grey.push_back(black ? 0 : 255);
      if (black) {
        // In MSB-first order the leftmost dot is bit 7; in LSB-first order it is bit 0. For x = 3,
        // the bits are 0x10 and 0x08.
        msbFirst[size_t(y * (w / 8) + x / 8)] |= uint8_t(0x80 >> (x % 8));
        lsbFirst[size_t(y * (w / 8) + x / 8)] |= uint8_t(0x01 << (x % 8));
      }
    }
  const Bytes dots = jbig(grey, w, h, w, ROLLWISE_PIXEL_FORMAT_GREY);
  ASSERT_FALSE(dots.empty());
  EXPECT_EQ(jbig(msbFirst, w, h, w / 8, ROLLWISE_PIXEL_FORMAT_BITS_MSB_FIRST), dots);
  EXPECT_EQ(jbig(lsbFirst, w, h, w / 8, ROLLWISE_PIXEL_FORMAT_BITS_LSB_FIRST), dots);
  // Reading LSB-first bytes as MSB-first mirrors each group of eight dots, so the result must
  // differ.
  EXPECT_NE(jbig(lsbFirst, w, h, w / 8, ROLLWISE_PIXEL_FORMAT_BITS_MSB_FIRST), dots);
}

TEST(PublicHeader, BinarizationAndCompressionNamesSelectTheirMethods) {
  MemoryHandle port;
  // Two dots of grey 120: the dither matrix starts 0 128, the mean is 120
  // (nothing is below it), and diffusion blackens the first and passes
  // its error on.
  const uint8_t grey[] = {120, 120};
  struct Method {
    const char *name;
    int method;
    uint8_t dots;
  };
  for (const Method &m : {Method{"dither", ROLLWISE_BINARIZE_ORDERED_DITHER, 0x40},
                          Method{"mean", ROLLWISE_BINARIZE_MEAN_THRESHOLD, 0x00},
                          Method{"diffusion", ROLLWISE_BINARIZE_ERROR_DIFFUSION, 0x80}}) {
    SCOPED_TRACE(m.name);
    // The two grey bytes form one row of two dots, sent uncompressed so the whole block can be
    // compared.
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(port.h, grey, 2, 2, 1, 2, ROLLWISE_PIXEL_FORMAT_GREY, m.method,
                                                ROLLWISE_COMPRESSION_NONE),
              1);
    // The expected block is GS v 0 in mode 0, with one byte per row and one row, then the dots
    // with bit 7 as the first dot. So 0x40 blackens the second dot and 0x80 the first.
    EXPECT_EQ(port.Take(), (Bytes{0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x01, 0x00, m.dots}));
  }
  struct Packing {
    const char *name;
    int compression;
    Bytes introducer;
  };
  for (const Packing &p : {Packing{"none", ROLLWISE_COMPRESSION_NONE, {0x1D, 0x76, 0x30}},
                           Packing{"run-length", ROLLWISE_COMPRESSION_RUN_LENGTH, {0x1F, 0x28, 0x50}},
                           Packing{"JBIG", ROLLWISE_COMPRESSION_JBIG, {0x1F, 0x28, 0x4A}}}) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(JX_Pos_PrintRasterImageFromPixels(port.h, grey, 2, 2, 1, 2, ROLLWISE_PIXEL_FORMAT_GREY,
                                                ROLLWISE_BINARIZE_ORDERED_DITHER, p.compression),
              1);
    const Bytes sent = port.Take();
    // Only the first three bytes are compared. The min keeps a shorter output from being read past
    // its end.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + std::min<size_t>(3, sent.size())), p.introducer);
  }
}

// "ABC" is 36 dots wide in a 384 x 800 area; the vertical directions
// measure x along the area's height.
TEST(PublicHeader, PagePositionsAndDirectionsPlaceAsNamed) {
  MemoryHandle port;
  // The page area is 384 dots wide and 800 tall.
  ASSERT_EQ(JX_Page_SetPageArea(port.h, 0, 0, 384, 800), 1);
  struct Case {
    int direction, x, placed;
  };
  // Centre and end positions subtract the 36-dot text width. Horizontally, (384 − 36) / 2 = 174
  // and 384 − 36 = 348. Vertically, (800 − 36) / 2 = 382 and 800 − 36 = 764.
  const Case cases[] = {
      {ROLLWISE_PAGE_DIRECTION_LEFT_TO_RIGHT, ROLLWISE_PAGE_START, 0},
      {ROLLWISE_PAGE_DIRECTION_LEFT_TO_RIGHT, ROLLWISE_PAGE_CENTRE, 174},
      {ROLLWISE_PAGE_DIRECTION_LEFT_TO_RIGHT, ROLLWISE_PAGE_END, 348},
      {ROLLWISE_PAGE_DIRECTION_RIGHT_TO_LEFT, ROLLWISE_PAGE_CENTRE, 174},
      {ROLLWISE_PAGE_DIRECTION_BOTTOM_TO_TOP, ROLLWISE_PAGE_CENTRE, 382},
      {ROLLWISE_PAGE_DIRECTION_TOP_TO_BOTTOM, ROLLWISE_PAGE_END, 764},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " x " << c.x);
    ASSERT_EQ(JX_Page_SetPageDrawDirection(port.h, c.direction), 1);
    // This drops the direction command's bytes, so the next Take holds only what the text
    // produced.
    port.Take();
    ASSERT_EQ(JX_Page_DrawText(port.h, c.x, 10, "ABC"), 1);
    const Bytes sent = port.Take();
    ASSERT_GE(sent.size(), 4u);
    // The text's output opens with ESC $ and a little-endian position.
    EXPECT_EQ(sent[0], 0x1B);
    EXPECT_EQ(sent[1], 0x24);
    EXPECT_EQ(sent[2] | sent[3] << 8, c.placed);
  }
}

// What a pseudo-terminal keeps of the line settings shows which ones the
// names chose (it keeps no parity-enable bit, so none and even look alike).
TEST(PublicHeader, SerialNamesReachTheLine) {
  struct Case {
    int parity, stopBits, flow;
    tcflag_t parityFlags, stopFlag;
    bool xonxoff, cts;
  };
  const Case cases[] = {
      {ROLLWISE_PARITY_NONE, ROLLWISE_STOP_BITS_ONE, ROLLWISE_FLOW_NONE, 0, 0, false, false},
      {ROLLWISE_PARITY_ODD, ROLLWISE_STOP_BITS_TWO, ROLLWISE_FLOW_XON_XOFF, PARODD, CSTOPB, true, false},
      {ROLLWISE_PARITY_MARK, ROLLWISE_STOP_BITS_ONE_AND_HALF, ROLLWISE_FLOW_CTS, PARODD | CMSPAR, CSTOPB, false, true},
      {ROLLWISE_PARITY_SPACE, ROLLWISE_STOP_BITS_ONE, ROLLWISE_FLOW_DSR, CMSPAR, 0, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.parity << " " << c.stopBits << " " << c.flow);
    rwtest::PtyDevice device;
    // The line is set to 9600 baud with 8 data bits and status push off, so the pseudo-terminal
    // sees only the line settings.
    JX_HANDLE h = JX_Port_OpenCom(device.slavePath.c_str(), 9600, 8, c.parity, c.stopBits, c.flow,
                                  ROLLWISE_STATUS_PUSH_OFF);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    termios line{};
    tcgetattr(device.master, &line);
    // Mark parity sets PARODD with CMSPAR; space parity sets CMSPAR alone.
    EXPECT_EQ(line.c_cflag & (PARODD | CMSPAR), c.parityFlags);
    // One and a half stop bits reach the line as CSTOPB, the same flag as two.
    EXPECT_EQ(line.c_cflag & CSTOPB, c.stopFlag);
    // XON/XOFF needs both the input and output flags; DSR flow sets neither this nor CRTSCTS.
    EXPECT_EQ((line.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonxoff);
    EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.cts);
    JX_Port_Close(h);
  }
}

// Each software symbology name is drawn and read back by zbarimg with only
// that symbology (and its add-on) enabled.
TEST(PublicHeader, SoftwareBarcodeNamesDrawTheirSymbologies) {
  // The test is skipped when zbarimg is not installed.
  SKIP_WITHOUT("zbarimg");
  struct Case {
    int symbology;
    std::string text, reader, read;
  };
  // zbarimg reads UPC-A with its EAN-13 decoder.
  const std::string ean2 = "-Sean2.enable ", ean5 = "-Sean5.enable ", upca = "-Sean13.enable -Supca.enable";
  const Case cases[] = {
      {ROLLWISE_BARCODE_UPC_A, "03600029145", upca, "036000291452"},
      {ROLLWISE_BARCODE_UPC_E, "123456", "-Supce.enable", "01234565"},
      {ROLLWISE_BARCODE_EAN13, "400638133393", "-Sean13.enable", "4006381333931"},
      {ROLLWISE_BARCODE_EAN8, "9638507", "-Sean8.enable", "96385074"},
      {ROLLWISE_BARCODE_CODE39, "CODE39", "-Scode39.enable", "CODE39"},
      {ROLLWISE_BARCODE_ITF, "123", "-Si25.enable -Si25.min-length=0", "0123"},
      {ROLLWISE_BARCODE_CODABAR, "12345", "-Scodabar.enable -Scodabar.min-length=0", "A12345A"},
      {ROLLWISE_BARCODE_CODE93, "CODE 93", "-Scode93.enable", "CODE 93"},
      {ROLLWISE_BARCODE_CODE128, "Hello128", "-Scode128.enable", "Hello128"},
      {ROLLWISE_BARCODE_CODE128_EXPLICIT, ROLLWISE_CODE128_CTRL_START_C "1234" ROLLWISE_CODE128_CTRL_CODE_B "ab",
       "-Scode128.enable", "1234ab"},
      {ROLLWISE_BARCODE_ITF_CHECK, "10", "-Si25.enable -Si25.min-length=0", "0109"},
      {ROLLWISE_BARCODE_CODE39_FULL_ASCII_CHECK, "abc", "-Scode39.enable", "+A+B+CR"},
      {ROLLWISE_BARCODE_CODE39_FULL_ASCII, "abc", "-Scode39.enable", "+A+B+C"},
      {ROLLWISE_BARCODE_EAN13_ADDON2, "40063813339312", ean2 + "-Sean13.enable", "12\n4006381333931"},
      {ROLLWISE_BARCODE_EAN13_ADDON5, "40063813339300137", ean5 + "-Sean13.enable", "00137\n4006381333931"},
      {ROLLWISE_BARCODE_EAN8_ADDON2, "963850712", ean2 + "-Sean8.enable", "12\n96385074"},
      {ROLLWISE_BARCODE_EAN8_ADDON5, "963850751000", ean5 + "-Sean8.enable", "51000\n96385074"},
      {ROLLWISE_BARCODE_UPC_A_ADDON2, "0360002914512", ean2 + upca, "12\n036000291452"},
      {ROLLWISE_BARCODE_UPC_A_ADDON5, "0360002914552000", ean5 + upca, "52000\n036000291452"},
      {ROLLWISE_BARCODE_UPC_E_ADDON2, "12345612", ean2 + "-Supce.enable", "12\n01234565"},
      {ROLLWISE_BARCODE_UPC_E_ADDON5, "12345699999", ean5 + "-Supce.enable", "99999\n01234565"},
      {ROLLWISE_BARCODE_ITF14, "1234567890123", "-Si25.enable", "12345678901231"},
      {ROLLWISE_BARCODE_CODE128_GTIN, "1234567890123", "-Scode128.enable", "12345678901231"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " " + c.reader);
    // Each module is 2 dots wide and the bars are 40 dots tall.
    const int unit = 2, height = 40;
    const int width = JX_Barcode_GetBarcodeWidth(c.symbology, unit, c.text.c_str());
    ASSERT_GT(width, 0);
    std::vector<uint32_t> pixels(size_t(width) * height);
    int w = 0, h = 0;
    ASSERT_EQ(JX_Barcode_GetBarcodeRGBAData(c.symbology, unit, height, 0, 1, c.text.c_str(), pixels.data(),
                                            int(pixels.size() * 4), &w, &h),
              1);
    // "-Sdisable" turns every decoder off before the case's own options enable its symbology. The
    // read must match exactly, with zbarimg's final newline.
    EXPECT_EQ(symtest::ZbarRead(symtest::FromPixels(pixels.data(), w, h, 1, 40), "-Sdisable " + c.reader),
              c.read + "\n");
  }

  // Code 11 and MSI, which zbarimg does not read: Code 11 takes a dash but
  // no letter, MSI neither, and MSI with a check digit is one digit wider.
  EXPECT_GT(JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_CODE11, 1, "1-2"), 0);
  EXPECT_EQ(JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_CODE11, 1, "A"), 0);
  EXPECT_EQ(JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_MSI, 1, "1-2"), 0);
  const int msi1 = JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_MSI, 1, "1");
  const int msi12 = JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_MSI, 1, "12");
  ASSERT_GT(msi1, 0);
  // The width of one digit is the difference between the "12" and "1" widths, so the check digit
  // must add exactly that much.
  EXPECT_EQ(JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_MSI_CHECK, 1, "12"), msi12 + (msi12 - msi1));
}

// The explicit Code 128 control bytes, told apart by what each code set
// takes: A control characters but no lower case, B the reverse, C digit
// pairs only.
TEST(PublicHeader, Code128ControlNamesSelectTheirCodeSets) {
  struct Case {
    const char *text;
    bool encodes;
  };
  const Case cases[] = {
      {ROLLWISE_CODE128_CTRL_START_A "\x01", true},
      {ROLLWISE_CODE128_CTRL_START_A "a", false},
      {ROLLWISE_CODE128_CTRL_START_B "a", true},
      {ROLLWISE_CODE128_CTRL_START_B "\x01", false},
      {ROLLWISE_CODE128_CTRL_START_C "12", true},
      {ROLLWISE_CODE128_CTRL_START_C "1", false},
      {ROLLWISE_CODE128_CTRL_START_B "a" ROLLWISE_CODE128_CTRL_CODE_A "\x01", true},
      {ROLLWISE_CODE128_CTRL_START_B "a" ROLLWISE_CODE128_CTRL_CODE_A "a", false},
      {ROLLWISE_CODE128_CTRL_START_A "A" ROLLWISE_CODE128_CTRL_CODE_B "a", true},
      {ROLLWISE_CODE128_CTRL_START_B "a" ROLLWISE_CODE128_CTRL_CODE_C "12", true},
      {ROLLWISE_CODE128_CTRL_START_B "a" ROLLWISE_CODE128_CTRL_CODE_C "1", false},
      {ROLLWISE_CODE128_CTRL_START_A "A" ROLLWISE_CODE128_CTRL_SHIFT "a", true},
      {ROLLWISE_CODE128_CTRL_START_B "a" ROLLWISE_CODE128_CTRL_FNC1 ROLLWISE_CODE128_CTRL_FNC2
           ROLLWISE_CODE128_CTRL_FNC3 "b",
       true},
  };
  // A width above zero means the text can be encoded; zero means it is rejected.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(JX_Barcode_GetBarcodeWidth(ROLLWISE_BARCODE_CODE128_EXPLICIT, 1, c.text) > 0, c.encodes);
  }
}

// The printer names the symbology it drew for each type, and the code set
// selectors make up the Code 128 data.
TEST(PublicHeader, PrinterBarcodeNamesPrintTheirSymbologies) {
  struct Case {
    int type;
    const char *data, *drawn;
  };
  const Case cases[] = {
      {ROLLWISE_POS_BARCODE_UPC_A, "03600029145", "UPC-A"},
      {ROLLWISE_POS_BARCODE_UPC_E, "123456", "UPC-E"},
      {ROLLWISE_POS_BARCODE_EAN13, "400638133393", "EAN-13"},
      {ROLLWISE_POS_BARCODE_EAN8, "9638507", "EAN-8"},
      {ROLLWISE_POS_BARCODE_CODE39, "CODE39", "Code 39"},
      {ROLLWISE_POS_BARCODE_ITF, "0123", "ITF"},
      {ROLLWISE_POS_BARCODE_CODABAR, "A12345A", "Codabar"},
      {ROLLWISE_POS_BARCODE_CODE93, "CODE93", "Code 93"},
      {ROLLWISE_POS_BARCODE_CODE128, ROLLWISE_POS_CODE128_SET_B "No." ROLLWISE_POS_CODE128_SET_C "\x0c\x22",
       "Code 128"},
  };
  const std::filesystem::path dir = std::filesystem::path(rwtest::ProcessTempDir()) / "public-header-barcodes";
  // The directory is cleared first so that files left by an earlier run cannot be read.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string capture = (dir / "stream.bin").string();
  // A file port writes the whole command stream to the capture for the virtual printer to render
  // afterwards.
  JX_HANDLE h = JX_Port_OpenFile(capture.c_str());
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  for (const auto &c : cases) EXPECT_EQ(JX_Pos_PrintBarcode(h, c.type, c.data), 1) << c.drawn;
  EXPECT_EQ(JX_Pos_FullCutPaper(h), 1);
  JX_Port_Close(h);

  // The renderer prints one record per symbol it found.
  const auto out = symtest::Capture(rwtest::VPrinterBinary() + " --render " + capture + " --out " + dir.string());
  ASSERT_TRUE(out.has_value());
  size_t at = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.drawn);
    // Each search starts at the previous match, so the symbols must appear in the cases' order. A
    // miss returns at once rather than searching on from npos.
    at = out->find(std::string("{\"type\":\"") + c.drawn + "\"", at);
    EXPECT_NE(at, std::string::npos) << *out;
    if (at == std::string::npos) return;
  }
  EXPECT_NE(out->find("{\"type\":\"Code 128\",\"data\":\"No.1234\"}"), std::string::npos) << *out;
  // This is reached only when every search above succeeded, so a failed run keeps its files.
  std::filesystem::remove_all(dir);
}

// The virtual printer's status, read through the names: real-time status
// bytes on request, and the information status it pushes.
TEST(PublicHeader, StatusBitNamesReadThePrintersState) {
  // The virtual printer is started with a push interval of 100, so pushed status arrives while the
  // test polls.
  rwtest::VPrinterProcess printer({"--push-interval", "100"});
  ASSERT_TRUE(printer.Ready());
  // Status push is on so that the information status checked at the end is delivered.
  JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", printer.TcpPort(), 3000, ROLLWISE_STATUS_PUSH_ON);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  // This polls up to 200 times, 10 ms apart, until the pushed info bit reaches the wanted state.
  // It returns false if the bit never gets there.
  auto pushedInfo = [&](uint64_t bit, bool set) {
    uint64_t error = 0, info = 0;
    for (int i = 0; i < 200; ++i) {
      JX_Printer_GetPrinterStatusInfo(h, &error, &info, nullptr);
      if (((info & bit) != 0) == set) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };

  struct Case {
    const char *control;
    int byte, bit;
    bool set;
  };
  // The controls build on one another in order. "error 0x20" sets the offline, error and
  // unrecoverable bits, and "error 0" clears the unrecoverable one.
  const Case cases[] = {
      {"offline off", 1, ROLLWISE_RT1_OFFLINE, false},
      {"offline off", 2, ROLLWISE_RT2_ERROR, false},
      {"offline off", 4, ROLLWISE_RT4_PAPER_OUT, false},
      {"offline off", 4, ROLLWISE_RT4_PAPER_NEAR_END, false},
      {"offline on", 1, ROLLWISE_RT1_OFFLINE, true},
      {"offline off", 1, ROLLWISE_RT1_OFFLINE, false},
      {"error 0x20", 1, ROLLWISE_RT1_OFFLINE, true},
      {"error 0x20", 2, ROLLWISE_RT2_ERROR, true},
      {"error 0x20", 3, ROLLWISE_RT3_UNRECOVERABLE_ERROR, true},
      {"error 0", 3, ROLLWISE_RT3_UNRECOVERABLE_ERROR, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.control << ", DLE EOT " << c.byte << " bit " << c.bit);
    ASSERT_EQ(printer.Control(c.control), "ok");
    // Byte n of the status is the printer's answer to DLE EOT n, as ROLLWISE_RT_STATUS_BYTE
    // extracts it. A status of 0 means no answer came.
    const int status = JX_Pos_QueryRTStatus(h, 2000);
    ASSERT_NE(status, 0);
    for (int n = 1; n <= 4; ++n)
      EXPECT_EQ(ROLLWISE_RT_STATUS_BYTE(status, n) & ROLLWISE_RT_FIXED_MASK, unsigned(ROLLWISE_RT_FIXED_BITS));
    EXPECT_EQ((ROLLWISE_RT_STATUS_BYTE(status, c.byte) & unsigned(c.bit)) == unsigned(c.bit), c.set);
  }

  ASSERT_EQ(printer.Control("offline on"), "ok");
  EXPECT_TRUE(pushedInfo(ROLLWISE_INFO_OFFLINE, true));
  ASSERT_EQ(printer.Control("offline off"), "ok");
  EXPECT_TRUE(pushedInfo(ROLLWISE_INFO_OFFLINE, false));
  ASSERT_EQ(printer.Control("error 0xABCDEF"), "ok");
  uint64_t error = 0;
  // Polling stops once the whole 24-bit error value has arrived, or after 200 tries.
  for (int i = 0; i < 200 && error != 0xABCDEF; ++i) {
    JX_Printer_GetPrinterStatusInfo(h, &error, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(error & ROLLWISE_ERROR_STATUS_MASK, 0xABCDEFu) << "all three bytes of the error status arrive";
  JX_Port_Close(h);
}

}  // namespace
