// The receipt markup laid out on a character grid: what a document looks
// like on paper, one string per printed line, without a printer.
#include <gtest/gtest.h>

#include <map>

#include "cli/markup/parser.h"
#include "cli/markup/sink.h"
#include "cli/markup/text.h"

namespace {

using rwcli::markup::Error;
using rwcli::markup::Symbol;

// Draws text where the layout places it: 12 dots a cell, wide characters
// taking two (the second shown as '.'), one row per line feed.
class GridSink : public rwcli::markup::Sink {
 public:
  // One string per LineFeed, plus one marker row for each cut, raw command, image, QR code and
  // barcode.
  std::vector<std::string> rows;

  void Open() override {}
  void Normal() override { widthFactor_ = 1; }
  // The area's left edge is given in characters; each cell is 12 dots wide.
  void Area(int left, int, int) override { areaLeft_ = left * 12; }
  void Align(int) override {}
  void Absolute(int dots) override { x_ = areaLeft_ + dots; }
  void Relative(int dots) override { x_ += dots; }
  void Underline() override {}
  void Emphasis() override {}
  void Invert() override {}
  // Maps the scale marks to a width multiplier: 1 or 3 give 2, 2 gives 1, and anything else gives
  // marks - 1 (4 gives 3).
  void Scale(int marks) override { widthFactor_ = marks == 1 || marks == 3 ? 2 : marks == 2 ? 1 : marks - 1; }
  void Text(std::u32string_view text) override { Draw(text, false); }
  // `boxes` counts every character as one cell whatever CellWidth says. For example, with factor
  // 1, text "日" measures 2 cells: "日" goes in cell x_/12, "." in the next, and x_ advances 24
  // dots.
  void Draw(std::u32string_view text, bool boxes) {
    for (char32_t c : text) {
      const int cells = (boxes ? 1 : rwcli::CellWidth(c)) * widthFactor_;
      // Integer division puts a position that falls inside a cell into that cell.
      Put(x_ / 12, rwcli::EncodeUtf8(std::u32string(1, c)));
      for (int i = 1; i < cells; ++i) Put(x_ / 12 + i, ".");
      x_ += cells * 12;
    }
  }
  void Rules(std::u32string_view boxes) override {
    x_ = areaLeft_;
    Draw(boxes, true);
  }
  // Draws a bar, then for each column skips its width and draws another bar. Widths {3} give a bar
  // at cell 0, content in cells 1–3 and a bar at cell 4, as in "│a  │".
  void VerticalRules(const std::vector<int> &widths, int) override {
    Draw(U"│", true);
    for (int w : widths) {
      x_ += w * 12;
      Draw(U"│", true);
    }
  }
  // cells_ is ordered by cell, so the row is built left to right. Padding counts decoded
  // characters rather than UTF-8 bytes, so multi-byte text lands in the right cell; trailing
  // spaces are trimmed.
  void LineFeed() override {
    std::string row;
    for (const auto &[cell, text] : cells_) {
      while (int(rwcli::DecodeUtf8(row).size()) < cell) row += ' ';
      row += text;
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
    cells_.clear();
    x_ = areaLeft_;
  }
  void Cut() override { rows.push_back("<cut>"); }
  void Command(std::string_view bytes) override { rows.push_back("<command " + std::to_string(bytes.size()) + ">"); }
  void Image(std::string_view png) override { rows.push_back("<image " + std::to_string(png.size()) + " bytes>"); }
  void QrCode(const Symbol &s) override {
    rows.push_back("<qrcode " + s.data + " cell " + std::to_string(s.options.cell) + ">");
  }
  void Barcode(const Symbol &s) override {
    rows.push_back("<" + s.options.type + " " + s.data + (s.options.hri ? " hri>" : ">"));
  }

 private:
  // Text put later in the same cell replaces the earlier text.
  void Put(int cell, const std::string &text) { cells_[cell] = text; }
  std::map<int, std::string> cells_;
  int areaLeft_ = 0, x_ = 0, widthFactor_ = 1;
};

// `cpl` is the number of characters per line. The message after EXPECT_TRUE is only built when the
// check fails, so errors.front() is read only when there is an error.
std::vector<std::string> Lay(const std::string &document, int cpl) {
  std::vector<Error> errors;
  const auto lines = rwcli::markup::ParseDocument(document, &errors);
  EXPECT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
  GridSink sink;
  rwcli::markup::Layout(lines, cpl, &sink);
  return sink.rows;
}

struct LayoutCase {
  const char *what;
  const char *document;
  int cpl;
  std::vector<std::string> rows;
};

class MarkupLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MarkupLayout, PlacesEveryCharacter) {
  EXPECT_EQ(Lay(GetParam().document, GetParam().cpl), GetParam().rows) << GetParam().what;
}

// Each case gives a document, a line width and the exact rows expected. In the escapes case each
// "~" ends up as one space on the grid, and "\x41" as "A".
INSTANTIATE_TEST_SUITE_P(
    Documents, MarkupLayout,
    ::testing::Values(
        LayoutCase{"the pipes pull a column to their side",
                   "Asparagus | 0.99\n|left\n|centre|\nright|",
                   20,
                   {"Asparagus       0.99", "left", "       centre", "               right"}},
        LayoutCase{
            "a double-width total takes two cells a character", "^TOTAL | ^5.97", 20, {"T.O.T.A.    5...9.7.", "L."}},
        LayoutCase{"CJK characters are measured at double width and wrapped by it",
                   "日本語のテキスト",
                   10,
                   {"日.本.語.の.テ.", "  キ.ス.ト."}},
        LayoutCase{
            "text wider than its column wraps inside it", "{width: 6 *}\nabcdefghij | x", 12, {"abcdef     x", "ghij"}},
        LayoutCase{"escaped markup characters print as themselves",
                   "a\\|b \\{c\\} 1\\_2 \\^3 \\x41~~B",
                   20,
                   {"a|b {c} 1_2 ^3 A  B"}},
        LayoutCase{"rules and cuts are lines of their own", "-\n=", 6, {"──────", "<cut>"}},
        LayoutCase{"a ruled table",
                   "{border: line; width: 3 *}\na | b\n-\nc | d\n{border: space}",
                   10,
                   {"╭───┬────╮", "│a  │   b│", "├───┼────┤", "│c  │   d│", "╰───┴────╯"}},
        LayoutCase{"codes take the options in force",
                   "{code: 012345678905; option: ean, 3, hri}\n{c: hi; o: qrcode 5 m}",
                   48,
                   {"<ean 012345678905 hri>", "<qrcode hi cell 5>"}}));

TEST(MarkupErrors, NameTheirLine) {
  std::vector<Error> errors;
  rwcli::markup::ParseDocument(
      "fine | text\n{colour: red}\nstray { brace\n{code: 12ab; option: ean}\n{width: 4 x}\n{image: bm90IGEgcG5n}\n",
      &errors);
  std::vector<int> lines;
  for (const Error &e : errors) lines.push_back(e.line);
  // Comparing the line list first gives a readable failure; the ASSERT on the count then guards
  // the indexing below.
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6}));
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_NE(errors[0].message.find("colour"), std::string::npos);
  EXPECT_NE(errors[2].message.find("EAN"), std::string::npos);
  EXPECT_NE(errors[4].message.find("PNG"), std::string::npos);
}

// Unknown escapes (\q), broken ones (\xZZ) and a trailing backslash are dropped. \xe9 is the code
// point U+00E9, so it comes out as its two UTF-8 bytes C3 A9.
TEST(MarkupEscapes, UndoOnlyWhatTheyMean) {
  EXPECT_EQ(rwcli::markup::Unescape("a\\x41\\x7e"), "aA~");
  EXPECT_EQ(rwcli::markup::Unescape("\\q\\xZZ!\\"), "!");   // unknown and broken escapes vanish
  EXPECT_EQ(rwcli::markup::Unescape("\\xe9"), "\xC3\xA9");  // a code, not a byte
}

}  // namespace
