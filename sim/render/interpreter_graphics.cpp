// Raster images in all their forms (GS v 0 blocks, run-length rows, JBIG
// blocks, stored graphics, ESC * bit images) and horizontal rule lines.
#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
void Interpreter::PrintBand(const Bitmap &picture) {
  if (!paper_.LineEmpty()) PrintPendingLine();
  MakeRoom(picture.Height());
  paper_.PrintBand(picture, Format());
}

void Interpreter::DrawPacked(const uint8_t *bits, int bytesPerRow, int widthDots, int rows, int sx, int sy) {
  ++log_.Drawn().images;
  if (pageMode_) {
    // A picture stands on the vertical position with its last row.
    const int w = std::min(widthDots * sx, page_.LogicalWidth());
    const int h = std::min(rows * sy, page_.LogicalHeight());
    Bitmap picture(w, h);
    picture.DrawBits(bits, bytesPerRow, widthDots, rows, 0, 0, sx, sy);
    page_.Place(picture, pageU_, pageV_ - rows * sy + 1);
    pageU_ += widthDots * sx;
    pageDrawn_ = true;
    return;
  }
  const int w = std::min(widthDots * sx, paper_.Width());
  const int h = std::min(rows * sy, maxReceiptRows_);
  Bitmap picture(w, h);
  picture.DrawBits(bits, bytesPerRow, widthDots, rows, 0, 0, sx, sy);
  PrintBand(picture);
}

void Interpreter::RasterBlock(const uint8_t *p, size_t n) {
  const int mode = p[3] >= '0' ? p[3] - '0' : p[3];
  const int bytesPerRow = rw::Le16(p + 4), rows = rw::Le16(p + 6);
  if (mode < 0 || mode > 3) {
    Malformed(p, n, "unknown raster mode");
    return;
  }
  if (bytesPerRow == 0 || rows == 0) return;
  const int widthDots = std::min(bytesPerRow, kMaxImageRowBytes) * 8;
  DrawPacked(p + 8, bytesPerRow, widthDots, rows, mode & 1 ? 2 : 1, mode & 2 ? 2 : 1);
}

void Interpreter::RunLengthRow(const uint8_t *p, size_t n) {
  // 1F 28 50 nL nH m, then the raw row (m = 0) or m bytes of (value, count).
  if (n < 6) {
    Malformed(p, n, "run-length row without its mode byte");
    return;
  }
  const uint8_t *data = p + 6;
  const size_t length = n - 6;
  const size_t pairs = p[5];
  if (pairs == 0) {
    if (length) DrawPacked(data, int(length), int(std::min<size_t>(length, kMaxImageRowBytes)) * 8, 1, 1, 1);
    return;
  }
  if (pairs != length || pairs % 2) {
    Malformed(p, n, "run-length row whose pair count does not match its length");
    return;
  }
  uint8_t row[kMaxImageRowBytes];
  size_t used = 0;
  for (size_t i = 0; i < pairs && used < sizeof row; i += 2) {
    const size_t count = std::min<size_t>(data[i + 1], sizeof row - used);
    std::memset(row + used, data[i], count);
    used += count;
  }
  if (used) DrawPacked(row, int(used), int(used) * 8, 1, 1, 1);
}

void Interpreter::JbigBlock(const uint8_t *p, size_t n) {
  // 1F 28 4A nL nH, width in dots (16 bits), rows (8 bits), JBIG data.
  if (n < 8) {
    Malformed(p, n, "JBIG block without its size");
    return;
  }
  const int width = rw::Le16(p + 5), rows = p[7];
  std::string error;
  const auto image = DecodeJbig(p + 8, n - 8, kMaxImageRowBytes * 8, 255, &error);
  if (!image) {
    Malformed(p, n, error);
    return;
  }
  if (image->width != width || image->rows != rows) {
    Malformed(p, n, "JBIG image size differs from the block's size");
    return;
  }
  DrawPacked(image->bits.data(), image->bytesPerRow, image->width, image->rows, 1, 1);
}

void Interpreter::BitImage(const uint8_t *p, size_t n) {
  // ESC * m nL nH: columns of 8 dots (m 0, 1) or 24 dots (m 32, 33); the
  // 8-dot modes are printed three dots tall per dot, the single-density
  // modes two dots wide, so every mode fills a 24-dot line.
  const int mode = p[2];
  const int columns = rw::Le16(p + 3);
  const int bytesPerColumn = mode >= 32 ? 3 : 1;
  const int sx = mode == 0 || mode == 32 ? 2 : 1;
  const int sy = mode >= 32 ? 1 : 3;
  const int shown = std::min(columns, kMaxWidthDots);
  Bitmap item(shown * sx, 24);
  for (int c = 0; c < shown; ++c)
    for (int k = 0; k < bytesPerColumn * 8; ++k)
      if (p[5 + c * bytesPerColumn + k / 8] & (0x80 >> (k % 8))) item.Fill(c * sx, k * sy, (c + 1) * sx, (k + 1) * sy, Paint::kBlack);
  ++log_.Drawn().images;
  if (pageMode_) {
    page_.Place(item, pageU_, PageTextTop(item.Height()));
    pageU_ += item.Width();
    pageDrawn_ = true;
    return;
  }
  if (paper_.LineX() > 0 && paper_.LineX() + item.Width() > Format().areaWidth) PrintPendingLine();
  paper_.AddToLine(std::move(item));
}

void Interpreter::Graphics(const uint8_t *p, size_t n, size_t header) {
  const uint8_t *d = p + header;
  const size_t length = n - header;
  if (length < 2) {
    Malformed(p, n, "graphics command without its function");
    return;
  }
  const uint8_t fn = d[1];
  if (fn == 0x70) {  // store raster graphics: a bx by c xL xH yL yH data
    if (length < 10) {
      Malformed(p, n, "graphics store without its size");
      return;
    }
    const int width = rw::Le16(d + 6), rows = rw::Le16(d + 8);
    const size_t bytesPerRow = (size_t(width) + 7) / 8;
    if (width == 0 || rows == 0 || bytesPerRow > size_t(kMaxImageRowBytes) ||
        bytesPerRow * rows > length - 10) {
      Malformed(p, n, "graphics data does not match its declared size");
      return;
    }
    graphic_.present = true;
    graphic_.image.width = width;
    graphic_.image.rows = rows;
    graphic_.image.bytesPerRow = int(bytesPerRow);
    graphic_.image.bits.assign(d + 10, d + 10 + bytesPerRow * rows);
    graphic_.scaleX = d[3] == 2 ? 2 : 1;
    graphic_.scaleY = d[4] == 2 ? 2 : 1;
    return;
  }
  if (fn == 0x02 || fn == 0x32) {  // print the stored graphics
    if (!graphic_.present) {
      Malformed(p, n, "print graphics without stored graphics");
      return;
    }
    const PackedImage &image = graphic_.image;
    DrawPacked(image.bits.data(), image.bytesPerRow, image.width, image.rows, graphic_.scaleX, graphic_.scaleY);
    return;
  }
  Unsupported(p, n, "graphics function");
}

void Interpreter::HorizontalLines(const uint8_t *p, size_t n) {
  // GS ' k, then k segments (x1, x2) on one dot row.
  const int segments = p[2];
  log_.Drawn().lines += segments;
  if (pageMode_) {
    for (int i = 0; i < segments; ++i)
      page_.FillLogical(rw::Le16(p + 3 + 4 * i), pageV_, rw::Le16(p + 5 + 4 * i), pageV_, Paint::kBlack);
    pageV_ += 1;
    pageDrawn_ = true;
    return;
  }
  if (!paper_.LineEmpty()) PrintPendingLine();
  MakeRoom(1);
  const int left = Format().areaLeft;
  for (int i = 0; i < segments; ++i) paper_.DrawRow(left + rw::Le16(p + 3 + 4 * i), left + rw::Le16(p + 5 + 4 * i));
  paper_.Feed(1);
}

}  // namespace rwsim
