// The paper of standard mode: a picture that grows downwards, and the line
// buffer that collects characters and bit images until a line is printed.
// Items of a line stand on a common bottom edge; the paper then advances by
// the line spacing, or by the line's height when that is taller.
#pragma once

#include <vector>

#include "sim/render/bitmap.h"

namespace rwsim {

struct LineFormat {
  int areaLeft = 0;   // left margin in dots
  int areaWidth = 0;  // printable width from the margin
  int alignment = 0;  // 0 left, 1 centre, 2 right
  bool upsideDown = false;
};

class ReceiptPaper {
 public:
  explicit ReceiptPaper(int width);

  int Width() const { return canvas_.Width(); }
  int Rows() const { return y_; }
  bool Used() const { return y_ > 0; }

  bool LineEmpty() const { return line_.empty(); }
  int LineX() const { return lineX_; }
  int LineHeight() const;
  // Moves the next item's position; an explicit position turns alignment
  // off for this line.
  void SetLineX(int x);
  // Puts `item` at the line position and moves the position past it.
  void AddToLine(Bitmap item);
  void DiscardLine();

  // Prints the line buffer and advances by max(feed, the line's height).
  void PrintLine(int feed, const LineFormat &format);
  // A picture (raster block, barcode, symbol) printed as its own band at the
  // line position, or aligned when the position is at the line's start.
  void PrintBand(const Bitmap &picture, const LineFormat &format);
  // One dot row drawn straight onto the paper at the current row.
  void DrawRow(int x0, int x1);
  void Feed(int dots);

  // The finished picture, as tall as the paper has advanced; the paper
  // starts over empty.
  Bitmap TakePicture();

 private:
  void Reach(int rows);

  struct Item {
    int x;
    Bitmap dots;
  };
  Bitmap canvas_;
  int y_ = 0;
  std::vector<Item> line_;
  int lineX_ = 0;
  bool lineAligned_ = true;
};

}  // namespace rwsim
