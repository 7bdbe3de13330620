// Every symbology zbarimg knows is drawn through the public function and
// read back by zbarimg. zbarimg checks the EAN/UPC, Code 93 and Code 128
// check characters itself, so a wrong pattern or check value shows up as a
// symbol it cannot read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rollwise.h"
#include "tests/imaging/symbol_readers.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

const std::string kReaderOptions =
    "-Sean2.enable -Sean5.enable -Supca.enable -Supce.enable -Si25.min-length=0 -Scodabar.min-length=0 "
    "-Scode39.min-length=0 -Scode93.min-length=0 -Scode128.min-length=0";

struct Case {
  int symbology;
  std::string text;
  std::string read;  // what zbarimg reports, one line per symbol
  int unit = 2;
};

// Draws the symbol with a quiet zone of 20 modules around it and reads it.
// zbarimg misreads some one-pixel modules of a perfectly sharp picture, so
// symbols drawn at unit width 1 are read from a picture enlarged twice.
std::string DrawAndRead(const Case &c) {
  int width = JX_Barcode_GetBarcodeWidth(c.symbology, c.unit, c.text.c_str());
  if (width <= 0) return "<not encoded>";
  const int height = 30;
  std::vector<uint32_t> pixels(size_t(width) * height);
  int w = 0, h = 0;
  if (!JX_Barcode_GetBarcodeRGBAData(c.symbology, c.unit, height, kWhite, kBlack, c.text.c_str(), pixels.data(),
                                     int(pixels.size() * 4), &w, &h))
    return "<not drawn>";
  if (w != width || h != height) return "<size differs from the width function>";
  const int scale = c.unit == 1 ? 2 : 1;
  return symtest::ZbarRead(symtest::FromPixels(pixels.data(), w, h, kBlack, 20 * c.unit * scale, scale),
                           kReaderOptions);
}

void ExpectRoundTrips(const std::vector<Case> &cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    EXPECT_EQ(DrawAndRead(c), c.read + "\n");
  }
}

TEST(BarcodeZbar, EanAndUpcCarryTheirCheckDigits) {
  SKIP_WITHOUT("zbarimg");
  ExpectRoundTrips({
      {2, "400638133393", "4006381333931"},
      {2, "9780306406150", "9780306406157"},  // a supplied 13th digit is replaced by the check digit
      {2, "590123412345", "5901234123457", 1},
      {2, "590123412345", "5901234123457", 3},
      {3, "9638507", "96385074"},
      {3, "12345679", "12345670"},
      {0, "03600029145", "036000291452"},
      {0, "036000291459", "036000291452"},
      {1, "123456", "01234565"},
      {1, "0123455", "00123457"},  // seventh digit is the check position
  });
}

TEST(BarcodeZbar, EveryEan13LeadingDigitParity) {
  SKIP_WITHOUT("zbarimg");
  // A leading 0 makes the symbol a UPC-A, which zbarimg reports as such.
  ExpectRoundTrips({
      {2, "023456789012", "234567890129"},  {2, "123456789012", "1234567890128"},
      {2, "223456789012", "2234567890127"}, {2, "323456789012", "3234567890126"},
      {2, "423456789012", "4234567890125"}, {2, "523456789012", "5234567890124"},
      {2, "623456789012", "6234567890123"}, {2, "723456789012", "7234567890122"},
      {2, "823456789012", "8234567890121"}, {2, "923456789012", "9234567890120"},
  });
}

TEST(BarcodeZbar, EveryUpcEParityPattern) {
  SKIP_WITHOUT("zbarimg");
  // Bodies chosen so that the check digits run through 0-9, each choosing
  // another parity pattern.
  ExpectRoundTrips({
      {1, "000000", "00000000"}, {1, "015838", "00158381"}, {1, "071271", "00712712"},
      {1, "039595", "00395953"}, {1, "023757", "00237574"}, {1, "102947", "01029475"},
      {1, "126704", "01267046"}, {1, "031676", "00316767"}, {1, "007919", "00079198"},
      {1, "087109", "00871099"},
  });
}

TEST(BarcodeZbar, AddOnsFollowTheMainSymbol) {
  SKIP_WITHOUT("zbarimg");
  // zbarimg reports the add-on first. Two-digit add-ons cover every value
  // modulo 4; five-digit ones every check value.
  ExpectRoundTrips({
      {16, "40063813339312", "12\n4006381333931"},
      {16, "40063813339301", "01\n4006381333931"},
      {16, "40063813339302", "02\n4006381333931"},
      {16, "40063813339399", "99\n4006381333931"},
      {17, "40063813339300000", "00000\n4006381333931"},
      {17, "40063813339300137", "00137\n4006381333931"},
      {17, "40063813339302329", "02329\n4006381333931"},
      {17, "40063813339303699", "03699\n4006381333931"},
      {17, "40063813339300411", "00411\n4006381333931"},
      {17, "40063813339300548", "00548\n4006381333931"},
      {17, "40063813339302877", "02877\n4006381333931"},
      {17, "40063813339307398", "07398\n4006381333931"},
      {17, "40063813339300822", "00822\n4006381333931"},
      {17, "40063813339300959", "00959\n4006381333931"},
      {18, "963850712", "12\n96385074"},
      {19, "963850751000", "51000\n96385074"},
      {21, "0360002914512", "12\n036000291452"},
      {21, "03600029145912", "12\n036000291452"},  // 12 digits + add-on: the 12th is the check position
      {22, "0360002914552000", "52000\n036000291452"},
      {23, "12345612", "12\n01234565"},
      {24, "12345699999", "99999\n01234565"},
  });
}

TEST(BarcodeZbar, Code39AndItsFullAsciiPairs) {
  SKIP_WITHOUT("zbarimg");
  // zbarimg does not undo full-ASCII pairs, so they come out as written.
  ExpectRoundTrips({
      {4, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", 1},
      {4, "CODE 39", "CODE 39", 3},
      {15, "abc", "+A+B+C"},
      {15, "a$Bc", "+A/DB+C"},
      {15, "\x01!@[`{\x7f", "$A/A%V%K%W%P%T"},
      {14, "abc", "+A+B+CR"},  // modulo-43 check over the pairs
      {14, "CODE39", "CODE39W"},
  });
}

TEST(BarcodeZbar, InterleavedTwoOfFive) {
  SKIP_WITHOUT("zbarimg");
  ExpectRoundTrips({
      {5, "123", "0123"},
      {5, "0123456789", "0123456789"},
      {5, "9876543210", "9876543210", 1},
      {13, "10", "0109"},
      {13, "55", "0550"},
      {13, "98765", "987653"},
      {28, "1234567890123", "12345678901231"},
      {28, "0001234567891", "00012345678912", 1},
  });
}

TEST(BarcodeZbar, CodabarStartAndStop) {
  SKIP_WITHOUT("zbarimg");
  ExpectRoundTrips({
      {6, "12345", "A12345A"},
      {6, "A123B", "A123B"},
      {6, "C0123456789D", "C0123456789D"},
      {6, "-$:/.+", "A-$:/.+A"},
      {6, "B40156", "B40156A"},
  });
}

TEST(BarcodeZbar, Code93FullAscii) {
  SKIP_WITHOUT("zbarimg");
  std::vector<Case> cases = {
      {7, "CODE 93", "CODE 93"},
      {7, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", 1},
      {7, "Hello, World!", "Hello, World!"},
  };
  // Every other 7-bit character except the line ends (zbarimg's separator),
  // in pieces that fit the row.
  std::string ascii;
  for (int c = 1; c < 128; ++c)
    if (c != '\n' && c != '\r') ascii += char(c);
  for (size_t at = 0; at < ascii.size(); at += 40) {
    std::string piece = ascii.substr(at, 40);
    cases.push_back({7, piece, piece, 1});
  }
  ExpectRoundTrips(cases);
}

TEST(BarcodeZbar, Code128AutomaticCodeSets) {
  SKIP_WITHOUT("zbarimg");
  std::string printable;
  for (int c = 32; c < 128; ++c) printable += char(c);
  std::string all_pairs;
  for (int v = 0; v < 100; ++v) all_pairs += std::to_string(v / 10) + std::to_string(v % 10);
  std::string controls;
  for (int c = 1; c < 32; ++c)
    if (c != '\n' && c != '\r') controls += char(c);
  ExpectRoundTrips({
      {8, printable.substr(0, 48), printable.substr(0, 48), 1},  // set B
      {8, printable.substr(48), printable.substr(48), 1},
      {8, all_pairs, all_pairs, 1},                              // set C, every value
      {8, controls, controls, 1},                                // set A
      {8, "\x01" "a\x02", "\x01" "a\x02"},                      // SHIFT from A
      {8, "ab\x01" "cd", "ab\x01" "cd"},                        // SHIFT from B
      {8, "ab\x01\x02" "cd", "ab\x01\x02" "cd"},               // CODE A and back
      {8, "abc12345def", "abc12345def"},                         // odd digit run
      {8, "X1234", "X1234"},
      {8, "1", "1"},
      {8, "123", "123"},
      {8, "12345678", "12345678"},
      {12, "0123", "0123"},
      {12, "12AB", "12AB"},
      {29, "1234567890123", "12345678901231"},
      {29, "12345678901234567", "123456789012345671"},
  });
}

TEST(BarcodeZbar, Code128ExplicitControlBytes) {
  SKIP_WITHOUT("zbarimg");
  ExpectRoundTrips({
      {11, "Code 128", "Code 128"},
      {11, "\x99" "123456", "123456"},                         // start C
      {11, "\x97" "AB\x01", "AB\x01"},                         // start A
      {11, "\x97" "A\x92" "a", "Aa"},                          // SHIFT in A takes a set B character
      {11, "ab\x92\x01" "c", "ab\x01" "c"},                    // SHIFT in B takes a set A character
      {11, "\x99" "12\x94" "ab\x93" "34", "12ab34"},           // CODE B, CODE C
      {11, "ab\x95\x02\x93" "5678", "ab\x02" "5678"},          // CODE A, CODE C
  });
}

}  // namespace
