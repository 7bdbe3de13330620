// The label language (1A ...): label pages, text, barcodes, QR and PDF417
// symbols, rectangles, boxes, lines and images at dot positions.
//
// The printer's meaning of the pass-through parameters:
//   page begin x y w h r   origin (x, y) added to every position; page of
//                          w x h dots; r quarter turns clockwise of the
//                          printed label
//   page print n           n copies (0 counts as 1)
//   text p q               p: character height in dots (0 means 24; 8 to
//                          255), half-width cells p/2 wide; q bits: 0 bold,
//                          1 underline, 2 white on black, 4-5 quarter turns,
//                          8-11 width factor - 1, 12-15 height factor - 1
//   barcode k1 k2 k3 k4    GS k type number, module width (0: 2), bar height
//                          (0: 60), quarter turns; readable text as GS H/GS f
//   QR q1 q2 q3 q4         version (0: automatic), error correction 1-4 = L M
//                          Q H (0: L), module size (0: 4), quarter turns
//   PDF417 s1 s2 s3 s4 s5  module width (0: 2), row height in module widths
//                          (0: 3), error correction level 0-8 (other:
//                          automatic), columns (0: automatic), quarter turns
//   shapes c               0 white, 2 inverted, any other black; t is the
//                          line thickness (0 counts as 1)
#include <algorithm>
#include <cstring>
#include <cstdlib>

#include "base/byte_order.h"
#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
namespace {

// Error correction 1 to 4 = L, M, Q, H; 0 is L, above 4 is H.
int LabelQrLevel(uint8_t b) { return b <= 1 ? 0 : std::min(b - 1, 3); }

Paint PaintOf(uint8_t colour) { return colour == 0 ? Paint::kWhite : colour == 2 ? Paint::kInvert : Paint::kBlack; }

// Diagonal lines are drawn with a square brush; thicker brushes are capped
// so that a line costs at most a few million dots.
constexpr int kMaxDiagonalThickness = 32;

}  // namespace

void Interpreter::Label(const uint8_t *p, size_t n, size_t header) {
  switch (p[1]) {
    case 0x0C: {
      const uint8_t to = p[2];
      Record("label paper motion",
             std::string("\"to\":\"") + (to == 0x30 ? "next label" : to == 0x00 ? "tear position" : "print position") + "\"");
      return;
    }
    case 0x5B: LabelPageBegin(p); return;
    case 0x4F: LabelPagePrint(p[3]); return;
    case 0x54: case 0x30: case 0x31: LabelWithText(p, n, header); return;
    case 0x2A: case 0x26: case 0x5C: LabelShape(p, n); return;
    default: LabelImage(p, n, header); return;  // 1A 21
  }
}

void Interpreter::LabelWithText(const uint8_t *p, size_t n, size_t header) {
  if (!LabelPageReady(p, n)) return;
  const size_t textLength = n - header - 1;  // the table ends the text at its 00
  switch (p[1]) {
    case 0x54: LabelText(p, header, textLength); break;
    case 0x30: LabelBarcode(p, header, textLength); break;
    default:
      if (p[2] == 0)
        LabelQr(p, header, textLength);
      else
        LabelPdf417(p, header, textLength);
  }
}

bool Interpreter::LabelPageReady(const uint8_t *p, size_t n) {
  if (label_.open) return true;
  log_.Skip(offset_, p, n, "label drawing outside a label page");
  return false;
}

void Interpreter::LabelPageBegin(const uint8_t *p) {
  const int width = rw::Le16(p + 7), height = rw::Le16(p + 9);
  if (width == 0 || height == 0) {
    Malformed(p, 12, "label page without a size");
    return;
  }
  if (label_.open && !label_.canvas.Blank()) Record("label page not printed", "\"reason\":\"new page begun\"");
  if (width > kMaxLabelWidth || height > kMaxLabelRows)
    log_.Skip(offset_, p, 12, "label page larger than " + std::to_string(kMaxLabelWidth) + " x " +
                                  std::to_string(kMaxLabelRows) + " dots: clipped");
  label_.open = true;
  label_.canvas = Bitmap(std::min(width, kMaxLabelWidth), std::min(height, kMaxLabelRows));
  label_.originX = rw::Le16(p + 3);
  label_.originY = rw::Le16(p + 5);
  label_.turns = p[11] & 3;
}

void Interpreter::LabelPagePrint(int copies) {
  if (!label_.open) {
    log_.Skip(offset_, nullptr, 0, "label print without a label page");
    return;
  }
  const std::string extra = "\"copies\":" + std::to_string(std::max(copies, 1));
  if (label_.turns == 0) {
    Emit("label", &label_.canvas, extra);
  } else {
    const Bitmap picture = Turned(label_.canvas, label_.turns);
    Emit("label", &picture, extra);
  }
  label_ = LabelPage();
}

void Interpreter::LabelPlace(const Bitmap &item, int x, int y, int turns) {
  if (turns == 0)
    label_.canvas.Draw(item, label_.originX + x, label_.originY + y);
  else
    label_.canvas.Draw(Turned(item, turns), label_.originX + x, label_.originY + y);
}

void Interpreter::LabelText(const uint8_t *p, size_t header, size_t n) {
  const int x = rw::Le16(p + 3), y = rw::Le16(p + 5), size = rw::Le16(p + 7), style = rw::Le16(p + 9);
  const int height = size == 0 ? 24 : std::clamp(size, 8, 255);
  const int sx = ((style >> 8) & 15) + 1, sy = ((style >> 12) & 15) + 1;
  const uint8_t *text = p + header;

  std::vector<Bitmap> cells;
  int width = 0;
  for (size_t i = 0; i < n && width * sx < kMaxLabelWidth;) {
    char32_t cp = text[i];
    size_t used = 1;
    bool fullWidth = false;
    if (cp >= 0x80) {
      if (style_.kanjiMode) {
        const DecodedChar decoded = decoder_.DecodeMultiByte(text + i, n - i, encoding_, true);
        cp = decoded.cp;
        used = decoded.length;
        fullWidth = FullWidth(cp);
      } else {
        cp = decoder_.DecodeCodePage(text[i], style_.codeTable);
      }
    }
    i += used;
    if (cp < 0x20) continue;
    Bitmap cell = glyphs_.Cell(cp, fullWidth ? height : height / 2, height, fullWidth);
    if (style & 1) Embolden(cell);
    width += cell.Width();
    cells.push_back(std::move(cell));
    ++log_.Drawn().characters;
  }
  Bitmap line(std::min(width, kMaxLabelWidth / sx + 1), height);
  int at = 0;
  for (const Bitmap &cell : cells) {
    line.Draw(cell, at, 0);
    at += cell.Width();
  }
  if (style & 2) line.Fill(0, height - std::max(1, height / 12), line.Width(), height, Paint::kBlack);
  if (style & 4) line.Fill(0, 0, line.Width(), height, Paint::kInvert);
  LabelPlace(Scaled(line, sx, sy), x, y, (style >> 4) & 3);
}

void Interpreter::LabelBarcode(const uint8_t *p, size_t header, size_t n) {
  const int x = rw::Le16(p + 3), y = rw::Le16(p + 5);
  const int type = p[7], unit = p[8] ? p[8] : 2, height = p[9] ? p[9] : 60, turns = p[10] & 3;
  const auto picture = LinearPicture(type, p + header, n, unit, height);
  if (!picture) {
    log_.Skip(offset_, p, header + n + 1, "barcode not printed: " + lastSymbolError_);
    return;
  }
  LabelPlace(picture->dots, x - (turns == 0 ? picture->originX : 0), y, turns);
}

void Interpreter::LabelQr(const uint8_t *p, size_t header, size_t n) {
  const int version = p[3], level = LabelQrLevel(p[4]);
  const int x = rw::Le16(p + 5), y = rw::Le16(p + 7), module = p[9] ? p[9] : 4, turns = p[10] & 3;
  std::string error;
  const auto matrix = EncodeQr(p + header, n, version, level, &error);
  if (!matrix) {
    log_.Skip(offset_, p, header + n + 1, "QR code not printed: " + error);
    return;
  }
  ++log_.Drawn().qrCodes;
  log_.Symbol("QR", std::string_view(reinterpret_cast<const char *>(p + header), n));
  LabelPlace(MatrixPicture(*matrix, module, module).dots, x, y, turns);
}

void Interpreter::LabelPdf417(const uint8_t *p, size_t header, size_t n) {
  // Sent as s1 s3 s2: module width, error level, row height.
  const int module = p[3] ? p[3] : 2, errorLevel = p[4] <= 8 ? p[4] : -1, rowHeight = p[5] ? p[5] : 3;
  const int x = rw::Le16(p + 6), y = rw::Le16(p + 8), columns = p[10], turns = p[11] & 3;
  std::string error;
  const auto matrix = EncodePdf417(p + header, n, columns, 0, errorLevel, false, &error);
  if (!matrix) {
    log_.Skip(offset_, p, header + n + 1, "PDF417 not printed: " + error);
    return;
  }
  ++log_.Drawn().pdf417;
  log_.Symbol("PDF417", std::string_view(reinterpret_cast<const char *>(p + header), n));
  LabelPlace(MatrixPicture(*matrix, module, module * rowHeight).dots, x, y, turns);
}

void Interpreter::LabelShape(const uint8_t *p, size_t n) {
  if (!LabelPageReady(p, n)) return;
  const int x1 = label_.originX + rw::Le16(p + 3), y1 = label_.originY + rw::Le16(p + 5);
  const int x2 = label_.originX + rw::Le16(p + 7), y2 = label_.originY + rw::Le16(p + 9);
  const int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
  Bitmap &canvas = label_.canvas;
  ++log_.Drawn().shapes;
  if (p[1] == 0x2A) {  // filled rectangle: the far corner is the first dot outside
    canvas.Fill(left, top, right, bottom, PaintOf(p[11]));
    return;
  }
  const int thickness = std::max<int>(rw::Le16(p + 11), 1);
  const Paint paint = PaintOf(p[13]);
  if (p[1] == 0x26) {  // box outline inside the rectangle
    const int t = std::min({thickness, (right - left + 1) / 2, (bottom - top + 1) / 2});
    canvas.Fill(left, top, right, top + t, paint);
    canvas.Fill(left, bottom - t, right, bottom, paint);
    canvas.Fill(left, top + t, left + t, bottom - t, paint);
    canvas.Fill(right - t, top + t, right, bottom - t, paint);
    return;
  }
  // Line: a straight line gets the full thickness below or right of it.
  if (y1 == y2) {
    canvas.Fill(left, y1, right + 1, y1 + thickness, paint);
    return;
  }
  if (x1 == x2) {
    canvas.Fill(x1, top, x1 + thickness, bottom + 1, paint);
    return;
  }
  const int brush = std::min(thickness, kMaxDiagonalThickness);
  int x = x1, y = y1;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (x > -brush && y > -brush && x < canvas.Width() && y < canvas.Height())
      canvas.Fill(x, y, x + brush, y + brush, paint == Paint::kInvert ? Paint::kBlack : paint);
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

void Interpreter::LabelImage(const uint8_t *p, size_t n, size_t header) {
  if (!LabelPageReady(p, n)) return;
  const int x = label_.originX + rw::Le16(p + 3), y = label_.originY + rw::Le16(p + 5);
  const int width = rw::Le16(p + 7), rows = rw::Le16(p + 9);
  if (width == 0 || rows == 0) return;
  if (header == 13) {
    label_.canvas.DrawBits(p + 13, (width + 7) / 8, width, rows, x, y);
    ++log_.Drawn().images;
    return;
  }
  std::string error;
  const auto image = DecodeJbig(p + 15, n - 15, kMaxLabelWidth, kMaxLabelRows, &error);
  if (!image) {
    Malformed(p, n, error);
    return;
  }
  if (image->width != width || image->rows != rows) {
    Malformed(p, n, "JBIG image size differs from the command's size");
    return;
  }
  label_.canvas.DrawBits(image->bits.data(), image->bytesPerRow, image->width, image->rows, x, y);
  ++log_.Drawn().images;
}

}  // namespace rwsim
