// Barcodes, QR codes and PDF417 drawn by the receipt printer.
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "printer/code128_auto.h"
#include "receipt_test_support.h"

namespace rw::test {
namespace {

// One hex string per case, since each symbol command goes out in a single write.
std::vector<CommandCase> SymbolCommands() {
  // The barcode type is cut to its low byte (0x141 becomes 41) with a one-byte length, and QR
  // lengths are two bytes, low byte first. The Epson QR sends size, level, store and print blocks;
  // the level travels as 0x2F + level in one byte, so 1 is 30, 4 is 33 and INT_MAX wraps to 2E.
  // PDF417 uses 0x30 + level, so 1 is 31 and INT_MAX is 2F. Double QR positions and lengths go
  // high byte first: 300 is 01 2C, 0x1234 is 12 34, and length 2 is 00 02.
  return {
      {"unit width", [](JX_HANDLE h) { return JX_Pos_SetBarcodeUnitWidth(h, 3); }, {"1D 77 03"}},
      {"height", [](JX_HANDLE h) { return JX_Pos_SetBarcodeHeight(h, 80); }, {"1D 68 50"}},
      {"text position", [](JX_HANDLE h) { return JX_Pos_SetBarcodeReadableTextPosition(h, 2); }, {"1D 48 02"}},
      {"text font", [](JX_HANDLE h) { return JX_Pos_SetBarcodeReadableTextFontType(h, 1); }, {"1D 66 01"}},
      {"barcode passes data through", [](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 73, "{BABC"); },
       {"1D 6B 49 05 7B 42 41 42 43"}},
      {"barcode type low byte", [](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 0x141, "1"); }, {"1D 6B 41 01 31"}},
      {"empty barcode", [](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 69, ""); }, {"1D 6B 45 00"}},
      {"code 128 digits", [](JX_HANDLE h) { return JX_Pos_PrintBarcode_Code128Auto(h, "1234"); },
       {"1D 6B 49 04 7B 43 0C 22"}},
      {"empty code 128", [](JX_HANDLE h) { return JX_Pos_PrintBarcode_Code128Auto(h, ""); }, {"1D 6B 49 00"}},
      {"qr", [](JX_HANDLE h) { return JX_Pos_PrintQRCode(h, 6, 2, "AB"); }, {"1D 6B 61 06 02 02 00 41 42"}},
      {"epson qr", [](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseEpsonCmd(h, 4, 1, "AB"); },
       {"1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30"}},
      {"epson qr level H", [](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseEpsonCmd(h, 8, 4, ""); },
       {"1D 28 6B 03 00 31 43 08 1D 28 6B 03 00 31 45 33 1D 28 6B 03 00 31 50 30 1D 28 6B 03 00 31 51 30"}},
      // Levels are offset into the byte they travel in, wrapping past its top.
      {"epson qr level INT_MAX", [](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseEpsonCmd(h, 1, INT_MAX, ""); },
       {"1D 28 6B 03 00 31 43 01 1D 28 6B 03 00 31 45 2E 1D 28 6B 03 00 31 50 30 1D 28 6B 03 00 31 51 30"}},
      {"pdf417 level INT_MAX",
       [](JX_HANDLE h) { return JX_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 3, 10, 2, 4, INT_MAX, 0, ""); },
       {"1D 28 6B 03 00 30 41 03 1D 28 6B 03 00 30 42 0A 1D 28 6B 03 00 30 43 02 1D 28 6B 03 00 30 44 04 "
        "1D 28 6B 04 00 30 45 30 2F 1D 28 6B 03 00 30 46 00 1D 28 6B 03 00 30 50 30 1D 28 6B 03 00 30 51 30"}},
      {"pdf417", [](JX_HANDLE h) { return JX_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 3, 10, 2, 4, 1, 0, "AB"); },
       {"1D 28 6B 03 00 30 41 03 1D 28 6B 03 00 30 42 0A 1D 28 6B 03 00 30 43 02 1D 28 6B 03 00 30 44 04 "
        "1D 28 6B 04 00 30 45 30 31 1D 28 6B 03 00 30 46 00 1D 28 6B 05 00 30 50 30 41 42 "
        "1D 28 6B 03 00 30 51 30"}},
      // a goes out before b, although it comes after it in the arguments.
      {"double qr", [](JX_HANDLE h) { return JX_Pos_PrintDoubleQRCode(h, 3, 300, 0x0B, 0x0A, "A", 0x1234, 0x1B, 0x1A, "XY"); },
       {"1F 51 02 03 01 2C 00 01 0A 0B 41 12 34 00 02 1A 1B 58 59"}},
  };
}

TEST(ReceiptSymbols, SendExactBytesInOneWrite) { ExpectCommands(SymbolCommands()); }

TEST(ReceiptSymbols, RefuseDeadHandlesAndClosedPorts) { ExpectDeadHandlesRefused(SymbolCommands()); }

// Every text pointer is checked, including both texts of the double QR.
TEST(ReceiptSymbols, RefuseNullTexts) {
  ExpectRefused({
      {"barcode", [](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 73, nullptr); }, {}},
      {"code 128", [](JX_HANDLE h) { return JX_Pos_PrintBarcode_Code128Auto(h, nullptr); }, {}},
      {"qr", [](JX_HANDLE h) { return JX_Pos_PrintQRCode(h, 0, 1, nullptr); }, {}},
      {"epson qr", [](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseEpsonCmd(h, 4, 1, nullptr); }, {}},
      {"pdf417", [](JX_HANDLE h) { return JX_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 0, 0, 2, 3, 1, 0, nullptr); }, {}},
      {"first of double qr", [](JX_HANDLE h) { return JX_Pos_PrintDoubleQRCode(h, 3, 0, 0, 0, nullptr, 200, 0, 0, "B"); }, {}},
      {"second of double qr", [](JX_HANDLE h) { return JX_Pos_PrintDoubleQRCode(h, 3, 0, 0, 0, "A", 200, 0, 0, nullptr); }, {}},
  });
}

// Length fields carry the low bits; the data still goes out whole.
TEST(ReceiptSymbols, LongDataTravelsBehindWrappedLengths) {
  // 300 and 70000 bytes are too long for one-byte and two-byte length fields.
  const std::string data300(300, 'A'), data70k(70000, 'B');
  struct Case {
    const char *name;
    std::function<int(JX_HANDLE)> call;
    size_t total;
    size_t lengthAt;
    std::string lengthBytes;
  };
  // 300 & 0xFF = 0x2C follows 1D 6B 49. 70000 = 0x11170 keeps 70 11 after the five QR header
  // bytes. The Epson store length is 3 + 70000 = 0x11173 at byte 19, after two 8-byte blocks and
  // three header bytes, with a total of 8 + 8 + 70008 + 8. The double QR length, high byte first,
  // follows 4 + 2 bytes, with a total of 4 + 6 + 70000 + 6.
  const Case cases[] = {
      {"barcode", [&](JX_HANDLE h) { return JX_Pos_PrintBarcode(h, 73, data300.c_str()); }, 304, 3, "2C"},
      {"qr", [&](JX_HANDLE h) { return JX_Pos_PrintQRCode(h, 0, 1, data70k.c_str()); }, 70007, 5, "70 11"},
      {"epson qr store", [&](JX_HANDLE h) { return JX_Pos_PrintQRCodeUseEpsonCmd(h, 4, 1, data70k.c_str()); }, 70032,
       19, "73 11"},
      {"double qr", [&](JX_HANDLE h) { return JX_Pos_PrintDoubleQRCode(h, 3, 0, 0, 0, data70k.c_str(), 0, 0, 0, ""); },
       70016, 6, "11 70"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // 1 << 17 = 131072 bytes, enough for the largest total of 70032.
    MemoryHandle mem(1 << 17);
    ASSERT_EQ(c.call(mem.get()), 1);
    ASSERT_EQ(static_cast<size_t>(mem.Length()), c.total);
    const uint8_t *p = JX_Port_GetMemoryBufferDataPointer(mem.get());
    EXPECT_EQ(HexOf(p + c.lengthAt, Bytes(c.lengthBytes).size()), c.lengthBytes);
  }
}

// Runs of four or more digits go into set C as pairs, and shorter runs stay in B, as "123" and the
// 12 in "12A9999B" do. An odd leftover digit stays in B: after the pairs when the run opens the
// text, as in "12345" and "1234567", and before them when text comes first, as in "A12345".
TEST(Code128Auto, ChoosesCodeSetsAsDocumented) {
  const std::pair<const char *, const char *> cases[] = {
      {"12345678", "7B 43 0C 22 38 4E"},
      {"AB1234", "7B 42 41 42 7B 43 0C 22"},
      {"12345", "7B 43 0C 22 7B 42 35"},
      {"A12345", "7B 42 41 31 7B 43 17 2D"},
      {"123", "7B 42 31 32 33"},
      {"", ""},
      {"A123B", "7B 42 41 31 32 33 42"},
      {"0000", "7B 43 00 00"},
      {"12A9999B", "7B 42 31 32 41 7B 43 63 63 7B 42 42"},
      {"1234567", "7B 43 0C 22 38 7B 42 37"},
  };
  for (const auto &[text, hex] : cases) {
    const std::vector<uint8_t> out = BuildCode128AutoData(text);
    EXPECT_EQ(HexOf(out.data(), out.size()), hex) << text;
  }
}

// Reads the segments back: they must give the text again, and C segments
// must hold whole pairs of a run of at least four digits.
std::string DecodeSegments(const std::vector<uint8_t> &data, bool *wellFormed) {
  std::string text;
  *wellFormed = true;
  size_t i = 0;
  while (i < data.size()) {
    // A missing or unknown code set switch ends the read with the text decoded so far, marked as
    // malformed.
    if (i + 1 >= data.size() || data[i] != '{' || (data[i + 1] != 'B' && data[i + 1] != 'C')) {
      *wellFormed = false;
      return text;
    }
    const bool codeC = data[i + 1] == 'C';
    i += 2;
    size_t start = i;
    while (i < data.size() && data[i] != '{') {
      if (codeC) {
        if (data[i] > 99) *wellFormed = false;
        text += static_cast<char>('0' + data[i] / 10);
        text += static_cast<char>('0' + data[i] % 10);
      } else {
        text += static_cast<char>(data[i]);
      }
      ++i;
    }
    // An empty segment, or a C segment of fewer than 2 bytes (fewer than four digits), marks the
    // data as malformed.
    if (i == start || (codeC && i - start < 2)) *wellFormed = false;
  }
  return text;
}

TEST(Code128Auto, RandomTextsRoundTripWithinTheBufferBound) {
  // A fixed seed makes the 2000 texts the same on every run.
  std::mt19937 rng(1234);
  // Digits, letters and '-' mix runs for C with text for B. Using sizeof - 1 leaves out the
  // terminating zero, and no '{' can appear to be taken for a switch.
  const char alphabet[] = "0123456789AB-";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 24);
    for (int i = 0; i < length; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
    const std::vector<uint8_t> out = BuildCode128AutoData(text);
    bool wellFormed = false;
    EXPECT_EQ(DecodeSegments(out, &wellFormed), text);
    EXPECT_TRUE(wellFormed) << text;
    // At most four output bytes per text byte; a lone digit, for example, takes the three bytes
    // {B1.
    EXPECT_LE(out.size(), 4 * text.size()) << text;
  }
}

}  // namespace
}  // namespace rw::test
