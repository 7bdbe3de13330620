/*
 * Stores dots row-major in one vector of width times height bytes, so Row(y) is a plain offset,
 * and every drawing step clips to the picture before writing. Draw and DrawBits only OR black in,
 * Fill paints a clipped rectangle, Scaled and Turned return new pictures and Embolden changes one
 * in place.
 */
#include "sim/render/bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rwsim {

// Negative sizes become 0, giving an empty picture with no dots.
Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      dots_(size_t(width_) * height_, 0) {}

// Because rows lie one after another, growing appends white rows at the bottom and shrinking cuts
// rows off the bottom; the width never changes.
void Bitmap::Resize(int height) {
  height_ = std::max(height, 0);
  dots_.resize(size_t(width_) * height_, 0);
}

RWSIM_DOT_LOOP bool Bitmap::Blank() const {
  return std::all_of(dots_.begin(), dots_.end(), [](uint8_t d) { return d == 0; });
}

RWSIM_DOT_LOOP void Bitmap::Fill(int x0, int y0, int x1, int y1, Paint paint) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    uint8_t *row = Row(y);
    switch (paint) {
      case Paint::kBlack: std::memset(row + x0, 1, size_t(x1 - x0)); break;
      case Paint::kWhite: std::memset(row + x0, 0, size_t(x1 - x0)); break;
      case Paint::kInvert:
        for (int x = x0; x < x1; ++x) row[x] ^= 1;
        break;
    }
  }
}

RWSIM_DOT_LOOP void Bitmap::DrawClipped(const Bitmap &src, int x, int y, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  // Source dots are limited to those landing inside the clipped rectangle; for example x = -3 with
  // x0 = 0 starts at source column 3.
  const int sx0 = std::max(0, x0 - x), sy0 = std::max(0, y0 - y);
  const int sx1 = std::min(src.width_, x1 - x), sy1 = std::min(src.height_, y1 - y);
  for (int sy = sy0; sy < sy1; ++sy) {
    const uint8_t *from = src.Row(sy);
    uint8_t *to = Row(y + sy) + x;
    // OR only adds black; white source dots leave the target unchanged.
    for (int sx = sx0; sx < sx1; ++sx) to[sx] |= from[sx];
  }
}

namespace {

// The eight dots of each packed byte, one byte per dot, first dot first.
const std::array<uint64_t, 256> &DotsOfByte() {
  // Each entry holds the eight dot bytes in memory order, so copying it onto a row with memcpy
  // lays the dots out left to right whatever the machine's byte order.
  static const std::array<uint64_t, 256> table = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      uint8_t dots[8];
      for (int i = 0; i < 8; ++i) dots[i] = (b >> (7 - i)) & 1;
      std::memcpy(&t[size_t(b)], dots, 8);
    }
    return t;
  }();
  return table;
}

}  // namespace

RWSIM_DOT_LOOP void Bitmap::DrawBits(const uint8_t *bits, int bytesPerRow, int widthDots, int rows, int x, int y,
                      int sx, int sy) {
  widthDots = std::min(widthDots, bytesPerRow * 8);
  // Unscaled rows that fit the picture whole take eight dots a step.
  const bool wholeBytes = sx == 1 && x >= 0 && x + widthDots <= width_;
  // For example, 20 dots wide gives 16 dots on the fast path and the last 4 dot by dot.
  const int fastDots = wholeBytes ? widthDots / 8 * 8 : 0;
  const auto &dotsOf = DotsOfByte();
  for (int r = 0; r < rows; ++r) {
    const uint8_t *row = bits + size_t(r) * bytesPerRow;
    for (int dy = 0; dy < sy; ++dy) {
      const int ty = y + r * sy + dy;
      if (ty < 0) continue;
      // Target rows only move downward, so the first row past the bottom ends the whole drawing.
      if (ty >= height_) return;
      uint8_t *to = Row(ty);
      for (int c = 0; c < fastDots; c += 8) {
        if (!row[c >> 3]) continue;
        uint64_t under;
        std::memcpy(&under, to + x + c, 8);
        under |= dotsOf[row[c >> 3]];
        std::memcpy(to + x + c, &under, 8);
      }
      for (int c = fastDots; c < widthDots; ++c) {
        if (!(row[c >> 3] & (0x80 >> (c & 7)))) continue;
        for (int dx = 0; dx < sx; ++dx) {
          const int tx = x + c * sx + dx;
          if (tx >= 0 && tx < width_) to[tx] = 1;
        }
      }
    }
  }
}

RWSIM_DOT_LOOP Bitmap Scaled(const Bitmap &src, int sx, int sy) {
  if (sx == 1 && sy == 1) return src;
  Bitmap out(src.Width() * sx, src.Height() * sy);
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t *from = src.Row(y);
    uint8_t *to = out.Row(y * sy);
    for (int x = 0; x < src.Width(); ++x)
      if (from[x]) std::memset(to + x * sx, 1, size_t(sx));
    // The widened first row is copied to the sy - 1 rows beneath it.
    for (int k = 1; k < sy; ++k) std::memcpy(out.Row(y * sy + k), to, size_t(out.Width()));
  }
  return out;
}

RWSIM_DOT_LOOP Bitmap Turned(const Bitmap &src, int quarterTurns) {
  // Masking with 3 maps any count to 0..3, so -1 acts as 3.
  quarterTurns &= 3;
  if (quarterTurns == 0) return src;
  const int w = src.Width(), h = src.Height();
  Bitmap out = quarterTurns == 2 ? Bitmap(w, h) : Bitmap(h, w);
  for (int oy = 0; oy < out.Height(); ++oy) {
    uint8_t *to = out.Row(oy);
    for (int ox = 0; ox < out.Width(); ++ox) {
      switch (quarterTurns) {
        // Output (ox, oy) reads source column oy from row h - 1 - ox, so the source's top-left dot
        // ends up at the top-right.
        case 1: to[ox] = src.Row(h - 1 - ox)[oy]; break;
        case 2: to[ox] = src.Row(h - 1 - oy)[w - 1 - ox]; break;
        default: to[ox] = src.Row(ox)[w - 1 - oy]; break;
      }
    }
  }
  return out;
}

RWSIM_DOT_LOOP void Embolden(Bitmap &bmp) {
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t *row = bmp.Row(y);
    // Running right to left reads each left neighbour before it is changed, so a dot spreads one
    // place and not along the whole row.
    for (int x = bmp.Width() - 1; x > 0; --x) row[x] |= row[x - 1];
  }
}

}  // namespace rwsim
