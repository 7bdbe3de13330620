// Barcodes, QR codes and PDF417 drawn by the printer's own encoders: what
// they print must decode (zbarimg) to the data that was sent, at the sizes
// the barcode settings ask for.
#include <zint.h>

#include "render_test_support.h"

namespace {

using namespace rendertest;

// Centring, a 60-dot feed of blank paper, and a cut; Decode puts these around each symbol.
const std::string kCentre = Bytes({0x1B, 'a', 1});
const std::string kGap = Bytes({0x1B, 'J', 60});
const std::string kCut = Bytes({0x1B, 'i'});

std::string GsK(int type, const std::string &data) { return Bytes({0x1D, 'k', type, int(data.size())}) + data; }

// GS k 97 takes a version, a level and a two-byte little-endian data length.
std::string QrByGsK(int version, int level, const std::string &data) {
  return Bytes({0x1D, 'k', 97, version, level}) + LE16(int(data.size())) + data;
}

// The GS ( k length counts cn and fn as well, hence args + 2.
std::string GsParenK(int cn, int fn, const std::string &args) {
  return Bytes({0x1D, '(', 'k'}) + LE16(int(args.size()) + 2) + char(cn) + char(fn) + args;
}

// One symbol per receipt, centred with white paper around it; the paper is
// wide enough for long symbols and their quiet zones.
std::vector<std::string> Decode(const std::string &symbol) {
  // Paper 1600 dots wide, with 60 blank dots above and below the symbol.
  const Rendered run = Render(kCentre + kGap + symbol + kGap + kCut, 1600);
  // Anything other than exactly one receipt gives no file to decode.
  if (run.jobs.size() != 1) {
    ADD_FAILURE() << "expected one receipt";
    return {};
  }
  return Zbar(Field(run.jobs[0], "file"));
}

class RenderSymbols : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveZbar()) GTEST_SKIP() << "zbarimg is not installed";
  }
};

// printable holds the 95 characters 0x20–0x7E, and pairs holds the raw values 0–99, which set C
// prints as two digits each (7 becomes "07"). In the second case, index 91 is '{' and must be sent
// as "{{", so the decoded text is printable.substr(47).
TEST_F(RenderSymbols, Code128KeepsTheCodeSetsOfTheData) {
  std::string printable;
  for (int c = 0x20; c < 0x7F; ++c) printable += char(c);
  std::string pairs, digits;
  for (int v = 0; v < 100; ++v) {
    pairs += char(v);
    digits += char('0' + v / 10);
    digits += char('0' + v % 10);
  }
  struct Case {
    const char *name;
    std::string data, decoded;
  } cases[] = {
      {"every set B character", "{B" + printable.substr(0, 47), printable.substr(0, 47)},
      {"the rest of set B", "{B" + printable.substr(47, 44) + "{{" + printable.substr(92), printable.substr(47)},
      {"set C values 0 to 49", "{C" + pairs.substr(0, 50), digits.substr(0, 100)},
      {"set C values 50 to 99", "{C" + pairs.substr(50), digits.substr(100)},
      {"switches between all sets", "{AABC{Babc{C" + Bytes({12, 34}) + "{AXYZ", "ABCabc1234XYZ"},
      {"a literal brace", "{Bx{{y", "x{y"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // GS w 2 sets the bar unit width and GS h 80 the bar height.
    EXPECT_EQ(Decode(Bytes({0x1D, 'w', 2, 0x1D, 'h', 80}) + GsK(73, c.data)),
              std::vector<std::string>{"CODE-128:" + c.decoded});
  }
}

TEST_F(RenderSymbols, Code128BarsMatchAnIndependentEncoder) {
  // zint's set-B-only symbology encodes the same code words as {B.
  zint_symbol *reference = ZBarcode_Create();
  // zint's width is the symbol's module count, including the stop pattern.
  reference->symbology = BARCODE_CODE128B;
  ASSERT_LT(ZBarcode_Encode(reference, reinterpret_cast<const unsigned char *>("Rollwise 42"), 11), ZINT_ERROR);
  const int modules = reference->width;

  // Unit width 3, no readable text (GS H 0) and no centring, so module m covers dots 3m to 3m + 2
  // from x = 0.
  const Picture p = Render(Bytes({0x1D, 'w', 3, 0x1D, 'H', 0}) + GsK(73, "{BRollwise 42") + kCut).PictureOf(0);
  EXPECT_EQ(p.height, 60);
  EXPECT_EQ(p.Ink().x1, modules * 3) << "ends with the stop pattern's last bar";
  for (int m = 0; m < modules; ++m)
    for (int y : {0, 59})
      ASSERT_EQ(p.Black(m * 3 + 1, y), ((reference->encoded_data[0][m >> 3] >> (m & 7)) & 1) != 0) << "module " << m;
  ZBarcode_Delete(reference);
}

TEST_F(RenderSymbols, OtherBarcodeTypesDecode) {
  struct Case {
    int type;
    std::string data, decoded;
  } cases[] = {
      {67, "590123412345", "EAN-13:5901234123457"},
      {2, std::string("4006381333931") + '\0', "EAN-13:4006381333931"},  // zero-terminated form
      {68, "9638507", "EAN-8:96385074"},
      {69, "ROLLWISE-1", "CODE-39:ROLLWISE-1"},
      {70, "12345678", "I2/5:12345678"},
      {71, "A40156B", "Codabar:A40156B"},
      {72, "ROLL93", "CODE-93:ROLL93"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.decoded);
    // Types below 65 use the form ended by a NUL, which the case data carries itself.
    const std::string command = c.type < 65 ? Bytes({0x1D, 'k', c.type}) + c.data : GsK(c.type, c.data);
    EXPECT_EQ(Decode(command), std::vector<std::string>{c.decoded});
  }
  // Only the 12 digits (11 sent plus the check digit 2) are checked, not the type name zbarimg
  // reports.
  const auto upc = Decode(GsK(65, "03600029145"));
  ASSERT_EQ(upc.size(), 1u);
  EXPECT_NE(upc[0].find("036000291452"), std::string::npos) << upc[0];
}

TEST_F(RenderSymbols, ReadableTextGoesWhereTheSettingsSay) {
  struct Case {
    int position, font;
    int above, below;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 24, 0}, {2, 0, 0, 24}, {3, 0, 24, 24}, {2, 1, 0, 18}};
  for (const Case &c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position) + " font " + std::to_string(c.font));
    const Picture p =
        Render(Bytes({0x1D, 'H', c.position, 0x1D, 'f', c.font, 0x1D, 'h', 50}) + GsK(73, "{B12AB") + kCut).PictureOf(0);
    // The bars are 50 dots high (GS h 50), and the text bands are added around them.
    EXPECT_EQ(p.height, c.above + 50 + c.below);
    EXPECT_EQ(p.Count(0, c.above, p.width, c.above + 50) > 0, true);
    EXPECT_EQ(p.Count(0, 0, p.width, c.above) > 0, c.above > 0) << "text above";
    EXPECT_EQ(p.Count(0, c.above + 50, p.width, p.height) > 0, c.below > 0) << "text below";
  }
}

TEST_F(RenderSymbols, QrCodesDecodeFromEveryCommand) {
  const std::string text = "https://example.com/rollwise?q=1";
  // The first form sends the module width through GS w 4 and the level as 2.
  EXPECT_EQ(Decode(Bytes({0x1D, 'w', 4}) + QrByGsK(0, 2, text)), std::vector<std::string>{"QR-Code:" + text});
  // GS ( k cn 0x31 sets the module size (fn 0x43), the error level (fn 0x45), stores the data (fn
  // 0x50) and prints it (fn 0x51).
  EXPECT_EQ(Decode(GsParenK(0x31, 0x43, Bytes({5})) + GsParenK(0x31, 0x45, "3") + GsParenK(0x31, 0x50, "0" + text) +
                   GsParenK(0x31, 0x51, "0")),
            std::vector<std::string>{"QR-Code:" + text});

  // The double QR command: two codes, each at its own position.
  const std::string first = "first code", second = "second code";
  // Each code gives a big-endian x position (40 and 320), a big-endian data length, two bytes and
  // then its data.
  const std::string twoCodes = Bytes({0x1F, 'Q', 2, 4}) + BE16(40) + BE16(int(first.size())) + Bytes({0, 1}) + first +
                               BE16(320) + BE16(int(second.size())) + Bytes({0, 3}) + second;
  auto found = Decode(twoCodes);
  // zbarimg's order is not fixed, so the results are sorted before comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"QR-Code:" + first, "QR-Code:" + second}));
}

TEST_F(RenderSymbols, QrModulesTakeTheBarcodeUnitWidth) {
  // A version 1 symbol has 21 modules: 63 dots at unit width 3.
  const Picture p = Render(Bytes({0x1D, 'w', 3}) + QrByGsK(1, 1, "AB") + kCut).PictureOf(0);
  EXPECT_EQ(p.height, 63);
  const auto ink = p.Ink();
  EXPECT_EQ(ink.x0, 0);
  EXPECT_EQ(ink.x1, 63);
  // A finder's black modules are the outer ring of 24 and the 3 × 3 core, so 33 × 9 = 297 dots.
  EXPECT_EQ(p.Count(0, 0, 21, 21), (24 + 9) * 9) << "finder pattern: 7 x 7 modules of 3 x 3 dots";
}

TEST_F(RenderSymbols, Pdf417RowsAreRowHeightTimesModuleWidth) {
  const std::string data = "PDF417 on a receipt";
  // Sets 3 columns (fn 0x41), module width 2 (fn 0x43), row height 4 (fn 0x44) and the error
  // setting (fn 0x45), then stores (fn 0x50) and prints (fn 0x51). Each row is therefore 4 × 2 = 8
  // dots high.
  const Rendered run =
      Render(GsParenK(0x30, 0x41, Bytes({3})) + GsParenK(0x30, 0x43, Bytes({2})) + GsParenK(0x30, 0x44, Bytes({4})) +
             GsParenK(0x30, 0x45, "02") + GsParenK(0x30, 0x50, "0" + data) + GsParenK(0x30, 0x51, "0") + kCut);
  ASSERT_EQ(run.jobs.size(), 1u);
  EXPECT_NE(run.jobs[0].find("{\"type\":\"PDF417\",\"data\":\"" + data + "\"}"), std::string::npos);
  const Picture p = run.PictureOf(0);
  EXPECT_EQ(p.height % 8, 0) << "rows of 4 x 2 dots";
  // Every row begins with the start pattern: a bar of 8 modules (16 dots), then a space.
  EXPECT_EQ(p.Count(0, 0, 16, p.height), 16 * p.height);
  EXPECT_EQ(p.Count(16, 0, 18, p.height), 0);
}

// Each case breaks a rule of its symbology: letters, a missing code set, a set C value above 99,
// 3000 bytes at level 4, or an unknown type. Each must appear in the skip list while only the H
// line takes paper.
TEST_F(RenderSymbols, DataASymbolCannotTakeIsReportedNotDrawn) {
  struct Case {
    const char *name;
    std::string command;
  } cases[] = {
      {"letters in EAN-13", GsK(67, "59012341234A")},
      {"Code 128 without a code set", GsK(73, "ABC")},
      {"Code 128 value above 99 in set C", GsK(73, "{C" + Bytes({120}))},
      {"too much for any QR code", QrByGsK(0, 4, std::string(3000, 'x'))},
      {"unknown barcode type", Bytes({0x1D, 'k', 30})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render(c.command + "H\n" + kCut);
    ASSERT_EQ(run.jobs.size(), 1u);
    EXPECT_NE(run.jobs[0].find("\"skipped\":[{"), std::string::npos) << run.jobs[0];
    EXPECT_EQ(run.PictureOf(0).height, 32) << "only the text line";
  }
}

}  // namespace
