// A picture of printer dots, one byte per dot (1 = black). A byte per dot
// keeps scaling, rotating and clipping simple; the engine bounds every
// picture's size, so the memory stays modest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The loops over single dots tell a fuzzer's coverage guidance nothing and
// would slow it to a crawl, so they are left out of its instrumentation.
#if defined(__clang__)
#define RWSIM_DOT_LOOP __attribute__((no_sanitize("coverage")))
#else
#define RWSIM_DOT_LOOP
#endif

namespace rwsim {

// How a filled shape changes the dots under it.
enum class Paint { kBlack, kWhite, kInvert };

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  uint8_t *Row(int y) { return dots_.data() + size_t(y) * width_; }
  const uint8_t *Row(int y) const { return dots_.data() + size_t(y) * width_; }
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && Row(y)[x] != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) Row(y)[x] = 1;
  }

  // Adds white rows at the bottom (or drops rows) so that the picture is
  // `height` rows tall.
  void Resize(int height);
  bool Blank() const;

  // Fills [x0, x1) x [y0, y1), clipped to the picture.
  void Fill(int x0, int y0, int x1, int y1, Paint paint);
  // Draws the black dots of `src` with their top-left corner at (x, y).
  void Draw(const Bitmap &src, int x, int y) { DrawClipped(src, x, y, 0, 0, width_, height_); }
  // The same, touching only [x0, x1) x [y0, y1).
  void DrawClipped(const Bitmap &src, int x, int y, int x0, int y0, int x1, int y1);
  // Draws rows of packed bits (most significant bit leftmost, 1 = black),
  // each dot as sx x sy dots.
  void DrawBits(const uint8_t *bits, int bytesPerRow, int widthDots, int rows, int x, int y,
                int sx = 1, int sy = 1);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> dots_;
};

Bitmap Scaled(const Bitmap &src, int sx, int sy);
// Quarter turns clockwise (1 = 90 degrees clockwise, 2 = 180, 3 = 270).
Bitmap Turned(const Bitmap &src, int quarterTurns);
// Double strike: every black dot also blackens its right neighbour.
void Embolden(Bitmap &bmp);

}  // namespace rwsim
