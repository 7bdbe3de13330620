// Characters, their style, line layout and the ESC and FS commands.
#include <algorithm>

#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
namespace {

uint16_t LE16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

// The printer sizes a character by its code: below U+0100 (and the
// half-width katakana) a 12 x 24 cell, everything else 24 x 24.
bool FullWidth(char32_t cp) { return cp >= 0x100 && !(cp >= 0xFF61 && cp <= 0xFF9F); }

// Switches take 0/1 or the digits '0'/'1'.
bool On(uint8_t n) { return (n & 1) != 0; }

int UnderlineDots(uint8_t n) {
  if (n >= '0' && n <= '2') n = uint8_t(n - '0');
  return n == 1 || n == 2 ? n : 0;
}

}  // namespace

std::vector<int> Interpreter::DefaultTabs() {
  std::vector<int> tabs;
  for (int column = 8; column <= 256; column += 8) tabs.push_back(column);
  return tabs;
}

Interpreter::StepResult Interpreter::Character(const uint8_t *p, size_t n, bool atEnd) {
  const uint8_t b = p[0];
  if (b < 0x80) {
    PrintCharacter(b);
    return Done(1);
  }
  if (!style_.kanjiMode) {
    PrintCharacter(decoder_.DecodeCodePage(b, style_.codeTable));
    return Done(1);
  }
  const DecodedChar decoded = decoder_.DecodeMultiByte(p, n, encoding_, atEnd);
  if (decoded.length == 0) return More(n + 1);
  PrintCharacter(decoded.cp);
  return Done(decoded.length);
}

Bitmap Interpreter::CharacterItem(char32_t cp, bool fullWidth, bool pageMode) {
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
  Bitmap item(left + glyph.Width() + right, glyph.Height());
  item.Draw(glyph, left, 0);
  const int underline = fullWidth ? style_.kanjiUnderline : style_.underline;
  if (underline && !rotated) item.Fill(0, item.Height() - underline, item.Width(), item.Height(), Paint::kBlack);
  if (style_.reverse) item.Fill(0, 0, item.Width(), item.Height(), Paint::kInvert);
  return Scaled(item, style_.scaleW, style_.scaleH);
}

int Interpreter::PageTextTop(int cellHeight) const {
  // The vertical position is the baseline, 3 dots above the cell's bottom.
  return pageV_ + 3 - cellHeight;
}

void Interpreter::PrintCharacter(char32_t cp) {
  const bool fullWidth = FullWidth(cp);
  ++log_.Drawn().characters;
  if (pageMode_) {
    const Bitmap item = CharacterItem(cp, fullWidth, true);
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
  format.areaLeft = std::clamp(leftMargin_, 0, paper_.Width() - 1);
  format.areaWidth = std::clamp(areaWidth_, 1, paper_.Width() - format.areaLeft);
  format.alignment = style_.alignment;
  format.upsideDown = style_.upsideDown;
  return format;
}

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
  MakeRoom(std::max(dots, paper_.LineHeight()));
  paper_.PrintLine(dots, Format());
}

void Interpreter::FeedLines(int lines) { FeedDots(lines * style_.lineSpacing); }

void Interpreter::Tab() {
  const int unit = ((style_.fontB ? 9 : 12) + style_.asciiRight) * style_.scaleW;
  const int x = pageMode_ ? pageU_ : paper_.LineX();
  const int limit = pageMode_ ? page_.LogicalWidth() : Format().areaWidth;
  for (int column : tabs_) {
    const int stop = column * unit;
    if (stop <= x) continue;
    if (stop >= limit) return;
    if (pageMode_)
      pageU_ = stop;
    else
      paper_.SetLineX(stop);
    return;
  }
}

void Interpreter::Initialize() {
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

Interpreter::StepResult Interpreter::Esc(const uint8_t *p, size_t n) {
  if (n < 2) return More(2);
  // Commands with one argument byte.
  switch (p[1]) {
    case 0x20: case 0x21: case 0x25: case 0x2D: case 0x33: case 0x3D: case 0x3F: case 0x39:
    case 0x45: case 0x47: case 0x4A: case 0x4D: case 0x52: case 0x54: case 0x55: case 0x56:
    case 0x61: case 0x64: case 0x65: case 0x72: case 0x74: case 0x7B:
      if (n < 3) return More(3);
      break;
  }
  const uint8_t a = n >= 3 ? p[2] : 0;
  switch (p[1]) {
    case 0x0C:  // ESC FF: print the page, stay in page mode
      if (pageMode_) PrintPage("print page");
      return Done(2);
    case 0x20: style_.asciiRight = a; return Done(3);
    case 0x21:
      style_.fontB = a & 0x01;
      style_.bold = a & 0x08;
      style_.scaleH = a & 0x10 ? 2 : 1;
      style_.scaleW = a & 0x20 ? 2 : 1;
      style_.underline = a & 0x80 ? 1 : 0;
      return Done(3);
    case 0x24:
      if (n < 4) return More(4);
      if (pageMode_)
        pageU_ = LE16(p + 2);
      else
        paper_.SetLineX(LE16(p + 2));
      return Done(4);
    case 0x26: {  // user-defined characters: measured and skipped
      if (n < 5) return More(5);
      const int rows = p[2], first = p[3], last = p[4];
      size_t length = 5;
      for (int c = first; c <= last; ++c) {
        if (n < length + 1) return More(length + 1);
        length += 1 + size_t(rows) * p[length];
        if (length > kMaxCommandBytes) return Refused(p, 5, length);
      }
      if (n < length) return More(length);
      return Unsupported(p, length, "user-defined characters");
    }
    case 0x2A: {
      if (n < 5) return More(5);
      const size_t dots = LE16(p + 3);
      const uint8_t mode = p[2];
      if (mode != 0 && mode != 1 && mode != 32 && mode != 33) return Malformed(p, 5, "unknown bit image mode");
      const size_t length = 5 + (mode >= 32 ? 3 * dots : dots);
      if (n < length) return More(length);
      BitImage(p, length);
      return Done(length);
    }
    case 0x2D: style_.underline = UnderlineDots(a); return Done(3);
    case 0x32: style_.lineSpacing = 32; return Done(2);
    case 0x33: style_.lineSpacing = a; return Done(3);
    case 0x25: case 0x3D: case 0x3F: case 0x55: case 0x65: case 0x72: return Done(3);
    case 0x39: {
      MultiByteEncoding encoding;
      if (!EncodingFromNumber(a, &encoding)) return Malformed(p, 3, "unknown multi-byte encoding");
      encoding_ = encoding;
      return Done(3);
    }
    case 0x40: Initialize(); return Done(2);
    case 0x42:
      if (n < 4) return More(4);
      Record("beep", "\"count\":" + std::to_string(p[2]) + ",\"durationMs\":" + std::to_string(p[3] * 100));
      return Done(4);
    case 0x44: {  // tab positions, ended by 00 (at most 32)
      size_t end = 2;
      while (end < n && p[end] != 0 && end < 2 + 32) ++end;
      if (end == n) return More(n + 1);
      tabs_.clear();
      for (size_t i = 2; i < end; ++i)
        if (tabs_.empty() || p[i] > tabs_.back()) tabs_.push_back(p[i]);
      return Done(p[end] == 0 ? end + 1 : end);
    }
    case 0x45: case 0x47: style_.bold = On(a); return Done(3);
    case 0x4A: FeedDots(a); return Done(3);
    case 0x4C: EnterPageMode(); return Done(2);
    case 0x4D: style_.fontB = a == 1 || a == '1'; return Done(3);
    case 0x52: Record("international character set", "\"n\":" + std::to_string(a)); return Done(3);
    case 0x53: LeavePageMode(true); return Done(2);
    case 0x54:
      pageDirection_ = (a >= '0' ? a - '0' : a) & 3;
      if (pageMode_) page_.SetDirection(pageDirection_);
      return Done(3);
    case 0x56: style_.rotated = a == 1 || a == 2 || a == '1' || a == '2'; return Done(3);
    case 0x57:
      if (n < 10) return More(10);
      if (pageMode_) {
        page_.SetArea(LE16(p + 2), LE16(p + 4), LE16(p + 6), LE16(p + 8));
        pageU_ = 0;
        pageV_ = kFirstBaseline;
      }
      return Done(10);
    case 0x5C:
      if (n < 4) return More(4);
      if (pageMode_)
        pageU_ += int16_t(LE16(p + 2));
      else
        paper_.SetLineX(paper_.LineX() + int16_t(LE16(p + 2)));
      return Done(4);
    case 0x61: {
      const int alignment = a >= '0' ? a - '0' : a;
      style_.alignment = alignment <= 2 ? alignment : 0;
      return Done(3);
    }
    case 0x63:
      if (n < 4) return More(4);
      return Done(4);
    case 0x64: FeedLines(a); return Done(3);
    case 0x69:
      Cut("full cut", 0);
      return Done(2);
    case 0x6D:
      Cut("partial cut", 0);
      return Done(2);
    case 0x70:
      if (n < 5) return More(5);
      Record("drawer", "\"pin\":" + std::to_string(p[2]) + ",\"onMs\":" + std::to_string(p[3] * 2) +
                           ",\"offMs\":" + std::to_string(p[4] * 2));
      return Done(5);
    case 0x74: style_.codeTable = a; return Done(3);
    case 0x7B: style_.upsideDown = On(a); return Done(3);
    case 0x28: {
      if (n < 5) return More(5);
      const size_t length = 5 + LE16(p + 3);
      if (n < length) return More(length);
      return Unsupported(p, length, "ESC ( functions");
    }
    default:
      return Unknown(p, n);
  }
}

Interpreter::StepResult Interpreter::Fs(const uint8_t *p, size_t n) {
  if (n < 2) return More(2);
  switch (p[1]) {
    case 0x26: style_.kanjiMode = true; return Done(2);
    case 0x2E: style_.kanjiMode = false; return Done(2);
    case 0x21:
      if (n < 3) return More(3);
      style_.kanjiUnderline = p[2] & 0x80 ? 1 : style_.kanjiUnderline;
      return Done(3);
    case 0x2D:
      if (n < 3) return More(3);
      style_.kanjiUnderline = UnderlineDots(p[2]);
      return Done(3);
    case 0x43: case 0x57:
      if (n < 3) return More(3);
      return Done(3);
    case 0x53:
      if (n < 4) return More(4);
      style_.kanjiLeft = p[2];
      style_.kanjiRight = p[3];
      return Done(4);
    case 0x32:
      if (n < 76) return More(76);
      return Unsupported(p, 76, "user-defined multi-byte characters");
    case 0x70:
      if (n < 4) return More(4);
      return Unsupported(p, 4, "stored images");
    case 0x71: {
      if (n < 3) return More(3);
      size_t length = 3;
      for (int i = 0; i < p[2]; ++i) {
        if (n < length + 4) return More(length + 4);
        const uint64_t bytes = uint64_t(LE16(p + length)) * LE16(p + length + 2) * 8;
        if (length + 4 + bytes > kMaxCommandBytes) return Refused(p, 3, length + 4 + bytes);
        length += 4 + size_t(bytes);
      }
      if (n < length) return More(length);
      return Unsupported(p, length, "stored images");
    }
    case 0x28: {
      if (n < 5) return More(5);
      const size_t length = 5 + LE16(p + 3);
      if (n < length) return More(length);
      return Unsupported(p, length, "FS ( functions");
    }
    default:
      return Unknown(p, n);
  }
}

}  // namespace rwsim
