// Characters, their style, line layout and the ESC and FS commands.
#include <algorithm>

#include "base/byte_order.h"
#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
namespace {

// Switches take 0/1 or the digits '0'/'1'.
bool On(uint8_t n) { return (n & 1) != 0; }

// The digits '0' to '2' are read as 0 to 2; the result is an underline thickness of 1 or 2 dots,
// and any other value (3, say) gives 0.
int UnderlineDots(uint8_t n) {
  if (n >= '0' && n <= '2') n = uint8_t(n - '0');
  return n == 1 || n == 2 ? n : 0;
}

}  // namespace

// One stop every 8 columns from 8 to 256: 32 stops.
std::vector<int> Interpreter::DefaultTabs() {
  std::vector<int> tabs;
  for (int column = 8; column <= 256; column += 8) tabs.push_back(column);
  return tabs;
}

Interpreter::StepResult Interpreter::Character(const uint8_t *p, size_t n, bool atEnd) {
  const uint8_t b = p[0];
  if (b < 0x80) {
    PrintCharacter(b, false);
    return Done(1);
  }
  if (!style_.kanjiMode) {  // one cell per byte, whatever the code table draws there
    PrintCharacter(decoder_.DecodeCodePage(b, style_.codeTable), false);
    return Done(1);
  }
  const DecodedChar decoded = decoder_.DecodeMultiByte(p, n, encoding_, atEnd);
  // A multi-byte sequence cut off by the end of the input asks for one more byte than is available
  // and leaves the bytes unconsumed.
  if (decoded.length == 0) return More(n + 1);
  PrintCharacter(decoded.cp, FullWidth(decoded.cp));
  return Done(decoded.length);
}

Bitmap Interpreter::CharacterItem(char32_t cp, bool fullWidth, bool pageMode) {
  // Half-width cells are 12 x 24 in font A and 9 x 17 in font B; full-width cells are 24 x 24.
  int cellW = 12, cellH = 24;
  if (fullWidth) cellW = 24;
  else if (style_.fontB) cellW = 9, cellH = 17;
  Bitmap glyph = glyphs_.Cell(cp, cellW, cellH, fullWidth);
  if (style_.bold) Embolden(glyph);
  // Page mode turns characters with its direction instead.
  const bool rotated = style_.rotated && !pageMode;
  if (rotated) glyph = Turned(glyph, 1);
  const int left = fullWidth ? style_.kanjiLeft : 0;
  const int right = fullWidth ? style_.kanjiRight : style_.asciiRight;
  // Spacing is added around the glyph before scaling, so it scales too. With font A, asciiRight 2
  // and scaleW 2, the item is 14 wide before scaling and 28 after.
  Bitmap item(left + glyph.Width() + right, glyph.Height());
  item.Draw(glyph, left, 0);
  const int underline = fullWidth ? style_.kanjiUnderline : style_.underline;
  // A rotated glyph gets no underline. Reverse inverts the spacing as well as the glyph.
  if (underline && !rotated) item.Fill(0, item.Height() - underline, item.Width(), item.Height(), Paint::kBlack);
  if (style_.reverse) item.Fill(0, 0, item.Width(), item.Height(), Paint::kInvert);
  return Scaled(item, style_.scaleW, style_.scaleH);
}

// With pageV_ 30 and a 24-dot cell, the top is 9 and the cell covers rows 9 to 32.
int Interpreter::PageTextTop(int cellHeight) const {
  // The vertical position is the baseline, 3 dots above the cell's bottom.
  return pageV_ + 3 - cellHeight;
}

void Interpreter::PrintCharacter(char32_t cp, bool fullWidth) {
  ++log_.Drawn().characters;
  if (pageMode_) {
    const Bitmap item = CharacterItem(cp, fullWidth, true);
    // Wrapping happens only when something is already on the line. This keeps an item wider than
    // the page on the current line instead of wrapping it forever.
    if (pageU_ > 0 && pageU_ + item.Width() > page_.LogicalWidth()) {
      pageU_ = 0;
      pageV_ += style_.lineSpacing;
    }
    page_.Place(item, pageU_, PageTextTop(item.Height()));
    pageU_ += item.Width();
    pageDrawn_ = true;
    return;
  }
  Bitmap item = CharacterItem(cp, fullWidth, false);
  if (paper_.LineX() > 0 && paper_.LineX() + item.Width() > Format().areaWidth) PrintPendingLine();
  paper_.AddToLine(std::move(item));
}

LineFormat Interpreter::Format() const {
  LineFormat format;
  // The area is kept on the paper and at least 1 dot wide. On paper 576 wide with a left margin of
  // 600, areaLeft is 575 and areaWidth is 1.
  format.areaLeft = std::clamp(leftMargin_, 0, paper_.Width() - 1);
  format.areaWidth = std::clamp(areaWidth_, 1, paper_.Width() - format.areaLeft);
  format.alignment = style_.alignment;
  format.upsideDown = style_.upsideDown;
  return format;
}

// A receipt is emitted early only if the paper already holds something, so one oversized line
// never produces an empty receipt.
void Interpreter::MakeRoom(int rows) {
  if (paper_.Used() && paper_.Rows() + rows > maxReceiptRows_) EmitReceipt("length limit");
}

void Interpreter::PrintPendingLine() { FeedDots(style_.lineSpacing); }

void Interpreter::LineFeed() {
  if (pageMode_) {
    pageU_ = 0;
    pageV_ += style_.lineSpacing;
    return;
  }
  PrintPendingLine();
}

void Interpreter::FeedDots(int dots) {
  if (pageMode_) {
    pageU_ = 0;
    pageV_ += dots;
    return;
  }
  dots = std::min(dots, maxReceiptRows_);
  // Room is made for at least the pending line's height, since printing the line takes that many
  // rows even when the feed is smaller.
  MakeRoom(std::max(dots, paper_.LineHeight()));
  paper_.PrintLine(dots, Format());
}

void Interpreter::FeedLines(int lines) { FeedDots(lines * style_.lineSpacing); }

void Interpreter::Tab() {
  // The tab unit is one half-width cell plus its right spacing, times the width factor. For font A
  // with no spacing and no scaling, column 8 is at dot 96.
  const int unit = ((style_.fontB ? 9 : 12) + style_.asciiRight) * style_.scaleW;
  const int x = pageMode_ ? pageU_ : paper_.LineX();
  const int limit = pageMode_ ? page_.LogicalWidth() : Format().areaWidth;
  for (int column : tabs_) {
    const int stop = column * unit;
    if (stop <= x) continue;
    // A stop at or beyond the right edge leaves the position unchanged, as does having no stop
    // beyond the current position.
    if (stop >= limit) return;
    if (pageMode_)
      pageU_ = stop;
    else
      paper_.SetLineX(stop);
    return;
  }
}

void Interpreter::Initialize() {
  // Any undrawn page is discarded and recorded, and the pending line is dropped without being
  // printed.
  if (pageMode_) LeavePageMode(true);
  paper_.DiscardLine();
  style_ = Style();
  barcode_ = BarcodeSettings();
  qr_ = QrSettings();
  pdf417_ = Pdf417Settings();
  graphic_ = StoredGraphic();
  leftMargin_ = 0;
  areaWidth_ = paper_.Width();
  tabs_ = DefaultTabs();
  pageDirection_ = 0;
  Record("reset");
}

void Interpreter::Esc(const uint8_t *p, size_t n) {
  // Commands shorter than three bytes see 0 as their argument.
  const uint8_t a = n >= 3 ? p[2] : 0;
  switch (p[1]) {
    case 0x0C:  // ESC FF: print the page, stay in page mode
      if (pageMode_) PrintPage("print page");
      return;
    case 0x20: style_.asciiRight = a; return;
    case 0x21:
      // The ESC ! bits are 0 for font B, 3 for bold, 4 for double height, 5 for double width and 7
      // for a one-dot underline.
      style_.fontB = a & 0x01;
      style_.bold = a & 0x08;
      style_.scaleH = a & 0x10 ? 2 : 1;
      style_.scaleW = a & 0x20 ? 2 : 1;
      style_.underline = a & 0x80 ? 1 : 0;
      return;
    case 0x24:
      if (pageMode_)
        pageU_ = rw::Le16(p + 2);
      else
        paper_.SetLineX(rw::Le16(p + 2));
      return;
    case 0x26: Unsupported(p, n, "user-defined characters"); return;
    case 0x2A: BitImage(p, n); return;
    case 0x2D: style_.underline = UnderlineDots(a); return;
    case 0x32: style_.lineSpacing = 32; return;
    case 0x33: style_.lineSpacing = a; return;
    case 0x39: {
      MultiByteEncoding encoding;
      if (!EncodingFromNumber(a, &encoding)) {
        Malformed(p, n, "unknown multi-byte encoding");
        return;
      }
      encoding_ = encoding;
      // Choosing a multi-byte encoding means multi-byte text follows.
      style_.kanjiMode = true;
      return;
    }
    case 0x40: Initialize(); return;
    case 0x42:
      Record("beep", "\"count\":" + std::to_string(p[2]) + ",\"durationMs\":" + std::to_string(p[3] * 100));
      return;
    case 0x44:  // tab positions, ended by 00 or by the 32nd
      tabs_.clear();
      // Only stops greater than the previous one are kept, so out-of-order or repeated columns are
      // dropped.
      for (size_t i = 2; i < n && p[i] != 0; ++i)
        if (tabs_.empty() || p[i] > tabs_.back()) tabs_.push_back(p[i]);
      return;
    case 0x45: case 0x47: style_.bold = On(a); return;
    case 0x4A: FeedDots(a); return;
    case 0x4C: EnterPageMode(); return;
    case 0x4D: style_.fontB = a == 1 || a == '1'; return;
    case 0x52: Record("international character set", "\"n\":" + std::to_string(a)); return;
    case 0x53: LeavePageMode(true); return;
    case 0x54:
      // Accepts 0 to 3 or the digits '0' to '3'; only the low two bits are kept.
      pageDirection_ = (a >= '0' ? a - '0' : a) & 3;
      if (pageMode_) page_.SetDirection(pageDirection_);
      return;
    case 0x56: style_.rotated = a == 1 || a == 2 || a == '1' || a == '2'; return;
    case 0x57:
      if (pageMode_) {
        page_.SetArea(rw::Le16(p + 2), rw::Le16(p + 4), rw::Le16(p + 6), rw::Le16(p + 8));
        pageU_ = 0;
        // A new area resets the position to its start.
        pageV_ = kFirstBaseline;
      }
      return;
    case 0x5C:
      if (pageMode_)
        pageU_ += int16_t(rw::Le16(p + 2));
      else
        paper_.SetLineX(paper_.LineX() + int16_t(rw::Le16(p + 2)));
      return;
    case 0x61: {
      const int alignment = a >= '0' ? a - '0' : a;
      // Values above 2 fall back to 0.
      style_.alignment = alignment <= 2 ? alignment : 0;
      return;
    }
    case 0x64: FeedLines(a); return;
    case 0x69: Cut("full cut", 0); return;
    case 0x6D: Cut("partial cut", 0); return;
    case 0x70:
      Record("drawer", "\"pin\":" + std::to_string(p[2]) + ",\"onMs\":" + std::to_string(p[3] * 2) +
                           ",\"offMs\":" + std::to_string(p[4] * 2));
      return;
    case 0x74:
      // A single-byte code table: the bytes 80 to FF are its characters,
      // one cell each, until multi-byte mode is chosen again (FS & or ESC 9).
      style_.codeTable = a;
      style_.kanjiMode = false;
      return;
    case 0x7B: style_.upsideDown = On(a); return;
    case 0x28: Unsupported(p, n, "ESC ( functions"); return;
    default: return;  // known to the printer, nothing to draw (ESC %, =, ?, <, U, e, r, c)
  }
}

void Interpreter::Fs(const uint8_t *p, size_t n) {
  switch (p[1]) {
    case 0x26: style_.kanjiMode = true; return;
    case 0x2E: style_.kanjiMode = false; return;
    // Bit 7 turns on a one-dot underline; when it is clear, the current underline is left as it
    // is.
    case 0x21: style_.kanjiUnderline = p[2] & 0x80 ? 1 : style_.kanjiUnderline; return;
    case 0x2D: style_.kanjiUnderline = UnderlineDots(p[2]); return;
    case 0x53:
      style_.kanjiLeft = p[2];
      style_.kanjiRight = p[3];
      return;
    case 0x32: Unsupported(p, n, "user-defined multi-byte characters"); return;
    case 0x70: case 0x71: Unsupported(p, n, "stored images"); return;
    case 0x28: Unsupported(p, n, "FS ( functions"); return;
    default: return;  // FS C, FS W
  }
}

}  // namespace rwsim
