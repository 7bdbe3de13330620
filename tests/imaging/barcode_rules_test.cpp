// What each validator makes of a text, the widths that follow from the
// symbol layouts, what is refused, and the pixel renderer's contract.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/barcode.h"
#include "imaging/barcode_symbologies.h"
#include "rollwise.h"

namespace {

using rw::EncodeBarcode;

struct Carried {
  int symbology;
  std::string text;
  std::string carried;
};

TEST(BarcodeRules, CharacterValidatorsAddStartStopAndCheckCharacters) {
  const std::vector<Carried> cases = {
      {5, "123", "0123"},                          // odd count gets a leading 0
      {13, "10", "0109"},                          // 1x1 + 0x3 = 1, check 9
      {13, "55", "0550"},                          // 5x1 + 5x3 = 20, check 0
      {28, "1234567890123", "12345678901231"},
      {28, "12345678901234", "0123456789012341"},  // 0, 13 digits, the 14th, check of the 13
      {6, "12345", "A12345A"},
      {6, "A123B", "A123B"},
      {6, "B12", "B12A"},
      {6, "12C", "A12C"},
      {6, "D", "DA"},
      {4, "AB-12", "AB-12"},
      {15, "abc", "+A+B+C"},
      {15, "$%+/", "/D/E/K/O"},                    // never the bare shift characters
      {14, "abc", "+A+B+CR"},                      // (41+10+41+11+41+12) mod 43 = 27
      {9, "123-45", "123-455"},
      {9, "-", "--"},                              // check value 10 is drawn as '-'
      {9, "0123456789", "012345678903"},           // K from 10 characters on
      {10, "1234", "1234"},
      {26, "80523", "805234"},
  };
  // Each case is matched to its validator by symbology number, and the trace names the case in any
  // failure. ASSERT_TRUE below ends the whole test at the first refused case, so later cases are
  // not checked after that.
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    std::optional<std::string> got;
    // Symbologies that share a validator are grouped here. The ITF and Code 39 validators also
    // take the number, because it decides whether a check character is added and which layout is
    // used. The default branch covers 10 and 26, the MSI cases.
    switch (c.symbology) {
      case 5: case 13: case 28: got = rw::ValidateItf(c.symbology, c.text); break;
      case 6: got = rw::ValidateCodabar(c.text); break;
      case 4: case 14: case 15: got = rw::ValidateCode39(c.symbology, c.text); break;
      case 9: got = rw::ValidateCode11(c.text); break;
      default: got = rw::ValidateMsi(c.symbology, c.text); break;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.carried);
  }
}

// The digits field always holds the full main symbol with its check digit. A supplied check digit
// is replaced: ...930 comes back as ...931. Any add-on digits are returned on their own, never
// mixed into the main digits.
TEST(BarcodeRules, EanUpcDigitsAndAddOns) {
  struct EanCase {
    int symbology;
    std::string text, digits, add_on;
  };
  const std::vector<EanCase> cases = {
      {2, "400638133393", "4006381333931", ""},
      {2, "4006381333930", "4006381333931", ""},
      {0, "03600029145", "0036000291452", ""},     // UPC-A is EAN-13 with a leading 0
      {3, "9638507", "96385074", ""},
      {1, "123456", "1234565", ""},                // six digits and the check digit that sets parity
      {1, "654321", "6543217", ""},
      {16, "40063813339312", "4006381333931", "12"},
      {21, "0360002914512", "0036000291452", "12"},
      {21, "03600029145912", "0036000291452", "12"},  // 12-digit UPC-A: the add-on stays the add-on
      {24, "12345612345", "1234565", "12345"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    auto symbol = rw::ValidateEanUpc(c.symbology, c.text);
    ASSERT_TRUE(symbol.has_value());
    EXPECT_EQ(symbol->digits, c.digits);
    EXPECT_EQ(symbol->add_on, c.add_on);
  }
  // ExpandUpcE turns a six-digit UPC-E body into 11 digits: a leading 0 and no check digit. The
  // last body digit picks where the zeros go. With 123450, 0 keeps 12, inserts 00000, then 345.
  // With 3, the result is 123, 00000, 45. With 4, it is 1234, 00000, 5. From 5 upward, it is
  // 12345, 0000, then the last digit.
  EXPECT_EQ(rw::ExpandUpcE("123450"), "01200000345");
  EXPECT_EQ(rw::ExpandUpcE("123453"), "01230000045");
  EXPECT_EQ(rw::ExpandUpcE("123454"), "01234000005");
  EXPECT_EQ(rw::ExpandUpcE("123457"), "01234500007");
}

// The expected values use the standard Code 128 meanings. 103, 104 and 105 start sets A, B and C.
// 98 is SHIFT. 99, 100 and 101 are CODE C, CODE B and CODE A. 102 is FNC1. Symbology 11 reads
// control bytes in the text, and how each one maps depends on the current set.
TEST(BarcodeRules, Code128CodeSetChoices) {
  using V = std::vector<uint8_t>;
  struct Code128Case {
    int symbology;
    std::string text;
    V values;  // without the check value
  };
  const std::vector<Code128Case> cases = {
      {8, "1234", {105, 12, 34}},
      {8, "123", {105, 12, 100, 19}},                    // the last single digit goes to set B
      {12, "123", {104, 102, 17, 18, 19}},               // with FNC1 short digit texts start in B
      {12, "1234", {105, 102, 12, 34}},
      {8, "12a", {104, 17, 18, 65}},
      {8, "12\x01", {103, 17, 18, 65}},
      {8, "abc12345def", {104, 65, 66, 67, 17, 99, 23, 45, 100, 68, 69, 70}},
      {8, "\x01" "a\x02", {103, 65, 98, 65, 66}},        // SHIFT to B inside A
      {8, "ab\x01" "cd", {104, 65, 66, 98, 65, 67, 68}}, // SHIFT to A inside B
      {8, "ab\x01\x02", {104, 65, 66, 101, 65, 66}},     // CODE A
      {8, "\x01\x02" "ab", {103, 65, 66, 100, 65, 66}},  // CODE B
      {8, "1234\x01\x02", {105, 12, 34, 101, 65, 66}},  // from C to A
      {29, "1234567890123", {105, 12, 34, 56, 78, 90, 12, 31}},
      {11, "ab", {104, 65, 66}},
      {11, "\x97\x01", {103, 65}},
      {11, "\x99" "1234\x94" "a", {105, 12, 34, 100, 65}},
      {11, "\x97" "A\x92" "a", {103, 33, 98, 65}},
      {11, "a\x94" "b", {104, 65, 100, 66}},             // byte 148 in set B is FNC4
      {11, "\x90\x91\x96", {104, 96, 97, 102}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    auto values = rw::ValidateCode128(c.symbology, c.text);
    ASSERT_TRUE(values.has_value());
    // Checking for an empty result first keeps end() - 1 valid when the trailing check value is
    // dropped.
    ASSERT_FALSE(values->empty());
    EXPECT_EQ(V(values->begin(), values->end() - 1), c.values);
  }
  // Check value: (105 + 1 x 12 + 2 x 34) mod 103.
  EXPECT_EQ(rw::ValidateCode128(8, "1234")->back(), 82);
}

TEST(BarcodeRules, Widths) {
  struct WidthCase {
    int symbology, unit;
    std::string text;
    int width;
  };
  // Add-ons add a 10-module gap plus 20 modules for two digits or 47 for five. So EAN-13+2 is 95 +
  // 10 + 20 = 125 and UPC-E+5 is 51 + 10 + 47 = 108. A unit of 257 measures like 1, so only the
  // unit's low byte matters. ITF-14 adds 60 dots that do not scale with the unit.
  const std::vector<WidthCase> cases = {
      {2, 1, "123456789012", 95},  {2, 2, "123456789012", 190}, {2, 257, "123456789012", 95},
      {0, 1, "12345678901", 95},   {3, 1, "1234567", 67},       {1, 1, "123456", 51},
      {16, 1, "12345678901212", 125}, {17, 1, "12345678901212345", 152},
      {18, 1, "123456712", 97},    {19, 1, "123456712345", 124},
      {23, 1, "12345612", 81},     {24, 1, "12345612345", 108},
      {5, 1, "123", 45},           {28, 1, "1234567890123", 135 + 60}, {28, 3, "1234567890123", 3 * 135 + 60},
      {4, 1, "A", 48},             {7, 1, "A", 46},             {8, 1, "1234", 57},
      {6, 1, "12345", 88},         {10, 1, "12", 41},           {9, 1, "1", 40},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    EXPECT_EQ(JX_Barcode_GetBarcodeWidth(c.symbology, c.unit, c.text.c_str()), c.width);
  }
}

TEST(BarcodeRules, RefusedInputs) {
  struct Refused {
    int symbology;
    std::string text;
    // Unit 2 is the default, so each width limit is tested against a doubled row unless a case
    // sets another unit.
    int unit = 2;
  };
  std::vector<Refused> cases = {
      {20, "12345"}, {25, "12345"}, {27, "12345"}, {30, "12345"}, {-1, "12345"}, {1000, "12345"},
      {8, ""}, {8, std::string(201, 'A')}, {8, "A", 0}, {8, "A", 256}, {8, "A", 255},  // 46 x 255 dots
      {0, "1234567890"}, {0, "1234567890123"}, {2, "12345678901"}, {2, "12345678901234"},
      {2, "12345678901A"}, {3, "123456"}, {1, "12345"}, {1, "12345678"}, {16, "123456789012123"},
      {21, "036000291451234"}, {23, "123456123"}, {24, "1234561234"},
      {4, "abc"}, {4, "A*B"}, {6, "abc"}, {6, "1A2"}, {6, "A1B2"},
      {5, "12a"}, {13, "1 2"}, {28, "123456789012"}, {28, "123456789012345"},
      {9, "12A"}, {10, "12-"}, {26, std::string(19, '1')}, {26, "12x"},
      {29, "123456789012"}, {29, std::string(101, '1')}, {29, "123456789012a"},
      {7, "caf\xC3\xA9"}, {8, "\x80"}, {12, "\xFF"}, {14, "\xC3\xA9"}, {15, "\x80"},
      {11, "a\x80"}, {11, "\x99" "1"}, {11, "\x99\x90"}, {11, "\x97" "a"}, {11, "\x01"},
      {11, "a\x97"}, {11, "ab\x92"}, {11, "\x99" "12\x92" "a"}, {11, "a\x92\x92"}, {11, "\xFF"},
      {4, std::string(124, 'A'), 1},  // 126 characters x 16 = 2016 dots
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    EXPECT_EQ(JX_Barcode_GetBarcodeWidth(c.symbology, c.unit, c.text.c_str()), 0);
    // The pixels are prefilled with 7 and the sizes set to -5. These sentinels show that a refused
    // call writes nothing at all, neither pixels nor sizes.
    uint32_t pixels[4] = {7, 7, 7, 7};
    int w = -5, h = -5;
    EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(c.symbology, c.unit, 1, 1, 2, c.text.c_str(), pixels, sizeof pixels,
                                            &w, &h), 0);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -5);
    EXPECT_EQ(pixels[0], 7u);
  }
  // 123 characters plus the start and stop make 125 characters. At 16 dots each that is exactly
  // 2000, the longest row accepted. One more character gives 2016 and is refused.
  EXPECT_EQ(JX_Barcode_GetBarcodeWidth(4, 1, std::string(123, 'A').c_str()), 2000);  // exactly the row
  EXPECT_EQ(JX_Barcode_GetBarcodeWidth(8, 2, nullptr), 0);
}

TEST(BarcodeRules, PixelsAreTheRowRepeatedInTheCallersColours) {
  const uint32_t bg = 0x12345678, fg = 0x9ABCDEF0;
  const char *text = "Rollwise-128";
  // A row encoded at unit 3 gives the expected pattern and width. The renderer must reproduce it
  // on every line.
  rw::BarRow row(3);
  ASSERT_TRUE(EncodeBarcode(8, text, row));
  const int width = row.Width(), height = 7;
  // One extra sentinel pixel past width x height catches any write beyond the picture.
  std::vector<uint32_t> pixels(size_t(width) * height + 1, 0xDEADBEEF);
  int w = 0, h = 0;
  // Exactly width x height x 4 bytes is enough; a byte less is not.
  ASSERT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, height, bg, fg, text, pixels.data(), width * height * 4 - 1, &w, &h), 0);
  EXPECT_EQ(pixels[0], 0xDEADBEEF);
  ASSERT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, height, bg, fg, text, pixels.data(), width * height * 4, &w, &h), 1);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(pixels[size_t(y) * width + x], row.IsBar(x) ? fg : bg) << "x " << x << " y " << y;
  EXPECT_EQ(pixels.back(), 0xDEADBEEF);  // nothing past the picture

  // Sizes may be left out; height, buffer and pointer faults are refused.
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, height, bg, fg, text, pixels.data(), width * height * 4, nullptr, nullptr), 1);
  // A height of zero or less is refused.
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, 0, bg, fg, text, pixels.data(), width * height * 4, &w, &h), 0);
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, -1, bg, fg, text, pixels.data(), width * height * 4, &w, &h), 0);
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, height, bg, fg, text, nullptr, width * height * 4, &w, &h), 0);
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, height, bg, fg, text, pixels.data(), -4, &w, &h), 0);
  // A height of 2^30 needs far more bytes than the 2^30 offered, so the call must be refused
  // rather than wrap around in its size calculation.
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(8, 3, 1 << 30, bg, fg, text, pixels.data(), 1 << 30, &w, &h), 0);
}

// ITF-14 is drawn inside a bearer frame 10 dots thick, with a 20-dot quiet zone inside each side.
// Neither depends on the unit.
TEST(BarcodeRules, Itf14QuietZonesAndBearerFrame) {
  const uint32_t bg = 0, fg = 1;
  const char *text = "1234567890123";
  rw::BarRow row(1);
  ASSERT_TRUE(EncodeBarcode(28, text, row));
  // 60 = 2 x (10 frame + 20 quiet zone), added to the bar row's own width.
  const int width = row.Width() + 60;
  ASSERT_EQ(JX_Barcode_GetBarcodeWidth(28, 1, text), width);

  const int height = 40;
  std::vector<uint32_t> pixels(size_t(width) * height);
  int w = 0, h = 0;
  ASSERT_EQ(JX_Barcode_GetBarcodeRGBAData(28, 1, height, bg, fg, text, pixels.data(), int(pixels.size() * 4), &w, &h), 1);
  ASSERT_EQ(w, width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t expected;
      // The frame takes the outer 10 rows and columns. The quiet zone fills columns 10 to 29 on
      // each side, and bar x of the row lands at column x + 30.
      if (y < 10 || y >= height - 10 || x < 10 || x >= width - 10) expected = fg;   // frame
      else if (x < 30 || x >= width - 30) expected = bg;                          // quiet zone
      else expected = row.IsBar(x - 30) ? fg : bg;
      ASSERT_EQ(pixels[size_t(y) * width + x], expected) << "x " << x << " y " << y;
    }
  }
  // Lower than the frame: the top bar covers everything.
  ASSERT_EQ(JX_Barcode_GetBarcodeRGBAData(28, 1, 5, bg, fg, text, pixels.data(), int(pixels.size() * 4), &w, &h), 1);
  for (int i = 0; i < width * 5; ++i) ASSERT_EQ(pixels[size_t(i)], fg) << i;
  // The quiet zones count in the buffer size.
  EXPECT_EQ(JX_Barcode_GetBarcodeRGBAData(28, 1, 5, bg, fg, text, pixels.data(), (width - 1) * 5 * 4, &w, &h), 0);
}

// Printer types 65 to 73 stand for symbologies 0 to 8 (type - 65). Each gets text that suits its
// symbol.
TEST(BarcodeRules, PageModeWidthsByPrinterType) {
  const char *data[] = {"12345678901", "123456", "123456789012", "1234567", "CODE39", "1234", "A1B", "Code93", "Code128"};
  for (int type = 65; type <= 73; ++type) {
    int width = rw::PrinterBarcodeWidthAtUnitOne(type, data[type - 65]);
    EXPECT_GT(width, 0) << type;
    // A printer type measures the same as the public width function for symbology type - 65 at
    // unit 1.
    EXPECT_EQ(width, JX_Barcode_GetBarcodeWidth(type - 65, 1, data[type - 65])) << type;
    // The plain numbers 0 to 8 are accepted as well and give the same widths.
    EXPECT_EQ(rw::PrinterBarcodeWidthAtUnitOne(type - 65, data[type - 65]), width) << type;
  }
  EXPECT_EQ(rw::PrinterBarcodeWidthAtUnitOne(67, "123456789012"), 95);
  // Anything outside 0 to 8 and 65 to 73 measures 0. This includes 28, even though the public
  // width function accepts symbology 28.
  for (int type : {-1, 9, 28, 64, 74})
    EXPECT_EQ(rw::PrinterBarcodeWidthAtUnitOne(type, "1234567890123"), 0) << type;
}

}  // namespace
