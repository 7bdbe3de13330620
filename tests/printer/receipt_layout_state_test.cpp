// The text layout record as page mode will read it: what the setters
// leave there, and what they must leave alone.
#include <vector>

#include "printer/printer_state.h"
#include "receipt_test_support.h"

namespace rw::test {
namespace {

// Reads every field of the handle's layout record in LayoutField order, through a HandleRef on the
// handle, so whole records can be compared.
std::vector<int32_t> Record(JX_HANDLE h) {
  HandleRef ref(h);
  std::vector<int32_t> v;
  const TextLayoutState &layout = PrinterOf(*ref).layout;
  for (int f = 0; f < static_cast<int>(LayoutField::kCount); ++f) v.push_back(layout.Get(static_cast<LayoutField>(f)));
  return v;
}

// A new handle's record in LayoutField order; the barcode height of 60 is also checked by the
// per-handle test below.
TEST(ReceiptLayoutState, StartsWithTheStandardFontAndBarcodeGeometry) {
  MemoryHandle mem;
  EXPECT_EQ(Record(mem.get()),
            (std::vector<int32_t>{3, 32, 0, 0, 0, 0, 0, 12, 24, 24, 24, 2, 60, 2, 0, 0, 0, 0, 0, 0}));
}

// A setter call and the fields it must change, with their values.
struct Recording {
  const char *name;
  int (*set)(JX_HANDLE);
  std::vector<std::pair<LayoutField, int32_t>> expected;
};

// Values beyond the byte on the wire are kept as the caller gave them.
const std::vector<Recording> kRecordings = {
    {"line height", [](JX_HANDLE h) { return JX_Pos_SetTextLineHeight(h, 300); }, {{LayoutField::kLineHeight, 300}}},
    {"scale", [](JX_HANDLE h) { return JX_Pos_SetTextScale(h, 9, 2); },
     {{LayoutField::kHorizontalScale, 9}, {LayoutField::kVerticalScale, 2}}},
    {"ascii spacing", [](JX_HANDLE h) { return JX_Pos_SetAsciiTextCharRightSpacing(h, -4); },
     {{LayoutField::kAsciiRightSpacing, -4}}},
    {"kanji spacing", [](JX_HANDLE h) { return JX_Pos_SetKanjiTextCharSpacing(h, 5, 7); },
     {{LayoutField::kKanjiLeftSpacing, 5}, {LayoutField::kKanjiRightSpacing, 7}}},
    {"barcode unit", [](JX_HANDLE h) { return JX_Pos_SetBarcodeUnitWidth(h, 3); }, {{LayoutField::kBarcodeUnitWidth, 3}}},
    {"barcode height", [](JX_HANDLE h) { return JX_Pos_SetBarcodeHeight(h, 80); }, {{LayoutField::kBarcodeHeight, 80}}},
    {"barcode text position", [](JX_HANDLE h) { return JX_Pos_SetBarcodeReadableTextPosition(h, 1); },
     {{LayoutField::kBarcodeTextPosition, 1}}},
    {"barcode text font", [](JX_HANDLE h) { return JX_Pos_SetBarcodeReadableTextFontType(h, 1); },
     {{LayoutField::kBarcodeTextFont, 1}}},
};

// Each setter runs on a fresh handle. The expected record starts as that handle's own and changes
// only at the listed fields, so a setter that touches any other field fails.
TEST(ReceiptLayoutState, SettersRecordExactlyTheirFields) {
  for (const auto &r : kRecordings) {
    SCOPED_TRACE(r.name);
    MemoryHandle mem;
    std::vector<int32_t> expected = Record(mem.get());
    // Fields are indexed by their LayoutField value, the same order Record reads them in.
    for (const auto &[field, value] : r.expected) expected[static_cast<size_t>(field)] = value;
    ASSERT_EQ(r.set(mem.get()), 1);
    EXPECT_EQ(Record(mem.get()), expected);
  }
}

TEST(ReceiptLayoutState, UnsentSettingsAreNotRecorded) {
  for (const auto &r : kRecordings) {
    SCOPED_TRACE(r.name);
    // Three ways a send can fail: a 2-byte buffer, a port closed while its handle lives, and a
    // port that lets no write through. After each, the record must be unchanged.
    MemoryHandle full(2);  // every setter needs at least 3 bytes
    MemoryHandle portGone;
    portGone.ClosePortOnly();
    FlakyHandle timedOut(0);
    for (JX_HANDLE h : {full.get(), portGone.get(), timedOut.get()}) {
      const std::vector<int32_t> before = Record(h);
      EXPECT_EQ(r.set(h), 0);
      EXPECT_EQ(Record(h), before);
    }
  }
}

// Fonts, resets and the other commands leave the record as it was: page
// mode measures with the standard font whatever the printer was told.
TEST(ReceiptLayoutState, OtherCommandsLeaveTheRecordAlone) {
  MemoryHandle mem;
  // Setting the line height first makes the record differ from the starting state, so a command
  // that restored defaults would be caught.
  ASSERT_EQ(JX_Pos_SetTextLineHeight(mem.get(), 48), 1);
  const std::vector<int32_t> before = Record(mem.get());
  EXPECT_EQ(JX_Pos_SetAsciiTextFontType(mem.get(), 1), 1);
  EXPECT_EQ(JX_Pos_ResetPrinter(mem.get()), 1);
  EXPECT_EQ(JX_Pos_SetTextUnderline(mem.get(), 1), 1);
  EXPECT_EQ(JX_Pos_PrintText(mem.get(), "x"), 1);
  EXPECT_EQ(Record(mem.get()), before);
}

// A barcode height of 120 on one handle must leave the other handle at its starting 60.
TEST(ReceiptLayoutState, EachHandleKeepsItsOwnRecord) {
  MemoryHandle a, b;
  ASSERT_EQ(JX_Pos_SetBarcodeHeight(a.get(), 120), 1);
  EXPECT_EQ(Record(a.get())[static_cast<size_t>(LayoutField::kBarcodeHeight)], 120);
  EXPECT_EQ(Record(b.get())[static_cast<size_t>(LayoutField::kBarcodeHeight)], 60);
}

}  // namespace
}  // namespace rw::test
