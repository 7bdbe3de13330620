// Our bar rows against zint's, symbol by symbol. Where both draw modules
// (EAN/UPC, Code 93, Code 128) the rows must be equal module for module;
// where the symbology is built from narrow and wide elements zint uses
// another wide:narrow ratio, so the sequences of narrow and wide elements
// are compared. This covers Code 11 and MSI, which zbarimg cannot read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/barcode.h"
#include "tests/imaging/symbol_readers.h"

namespace {

// Our row at unit width 1 as '1'/'0' modules, without trailing spaces.
std::string OurModules(int symbology, const std::string &text) {
  rw::BarRow row(1);
  if (!rw::EncodeBarcode(symbology, text.c_str(), row)) return "<rejected>";
  std::string bits;
  for (size_t i = 0; i < row.RunCount(); ++i) bits.append(size_t(row.Run(i)), rw::BarRow::Colour(i) ? '1' : '0');
  while (!bits.empty() && bits.back() == '0') bits.pop_back();
  return bits;
}

// "N"/"W" per element: an element wider than the narrowest one is wide.
std::string NarrowWide(const std::string &modules) {
  std::vector<size_t> runs;
  for (size_t i = 0; i < modules.size();) {
    size_t j = i;
    while (j < modules.size() && modules[j] == modules[i]) ++j;
    runs.push_back(j - i);
    i = j;
  }
  size_t narrow = SIZE_MAX;
  for (size_t r : runs) narrow = std::min(narrow, r);
  std::string out;
  for (size_t r : runs) out += r > narrow ? 'W' : 'N';
  return out;
}

struct Case {
  int symbology;
  std::string text;
  std::string zint;  // zint arguments
};

TEST(BarcodeZint, ModuleRowsMatch) {
  SKIP_WITHOUT("zint");
  const std::vector<Case> cases = {
      {2, "400638133393", "-b 13 -d 400638133393"},
      {2, "590123412345", "-b 13 -d 590123412345"},
      {3, "9638507", "-b 13 -d 9638507"},
      {0, "03600029145", "-b 34 -d 03600029145"},
      {1, "123456", "-b 37 -d 123456"},
      {1, "015838", "-b 37 -d 015838"},
      {16, "40063813339312", "-b 13 --addongap=10 -d 400638133393+12"},
      {17, "40063813339352000", "-b 13 --addongap=10 -d 400638133393+52000"},
      {18, "963850712", "-b 13 --addongap=10 -d 9638507+12"},
      {19, "963850707398", "-b 13 --addongap=10 -d 9638507+07398"},
      {21, "0360002914512", "-b 34 --addongap=10 -d 03600029145+12"},
      {22, "0360002914552000", "-b 34 --addongap=10 -d 03600029145+52000"},
      {23, "12345612", "-b 37 --addongap=10 -d 123456+12"},
      {24, "12345600959", "-b 37 --addongap=10 -d 123456+00959"},
      {7, "CODE 93", "-b 25 -d 'CODE 93'"},
      {7, "Hello, World!", "-b 25 -d 'Hello, World!'"},
      {8, "Hello128", "-b 20 -d Hello128"},
      {8, "12345678", "-b 20 -d 12345678"},
      {29, "1234567890123", "-b 20 -d 12345678901231"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    EXPECT_EQ(OurModules(c.symbology, c.text), symtest::ZintModules(c.zint));
  }
}

TEST(BarcodeZint, NarrowWideSequencesMatch) {
  SKIP_WITHOUT("zint");
  const std::vector<Case> cases = {
      {4, "CODE39", "-b 8 -d CODE39"},
      {4, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "-b 8 -d '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%'"},
      {14, "CODE39", "-b 8 --vers=1 -d CODE39"},
      {15, "a$Bc/+%", "-b 9 -d 'a$Bc/+%'"},
      {14, "a$Bc/+%", "-b 9 --vers=1 -d 'a$Bc/+%'"},
      {5, "0123456789", "-b 3 -d 0123456789"},
      {5, "123", "-b 3 -d 0123"},
      {28, "1234567890123", "-b 89 -d 1234567890123"},
      {6, "A0123456789-$:/.+B", "-b 18 -d 'A0123456789-$:/.+B'"},
      {6, "C1D", "-b 18 -d C1D"},
      {9, "123-45", "-b 1 --vers=1 -d 123-45"},       // C only below 10 characters
      {9, "0123456789-", "-b 1 -d 0123456789-"},       // C and K
      {9, "99999999999", "-b 1 -d 99999999999"},
      {10, "0123456789", "-b 47 -d 0123456789"},
      {26, "1234567", "-b 47 --vers=1 -d 1234567"},   // modulo-10 check digit
      {26, "80523", "-b 47 --vers=1 -d 80523"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("symbology " + std::to_string(c.symbology) + " text " + c.text);
    std::string ours = OurModules(c.symbology, c.text);
    ASSERT_NE(ours, "<rejected>");
    EXPECT_EQ(NarrowWide(ours), NarrowWide(symtest::ZintModules(c.zint)));
  }
}

}  // namespace
