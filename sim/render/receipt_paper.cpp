/*
 * Lays out standard-mode output on a canvas that grows downwards. AddToLine collects items on the
 * current line at positions kept by lineX_. PrintLine draws them on a common bottom edge at row
 * y_, shifts them for alignment only when no SetLineX happened on that line, then advances y_ and
 * empties the line. PrintBand and DrawRow draw straight at y_, with Reach growing the canvas ahead
 * of each draw. TakePicture trims the canvas to y_ and starts a new one of the same width.
 */
#include "sim/render/receipt_paper.h"

#include <algorithm>
#include <utility>

namespace rwsim {

ReceiptPaper::ReceiptPaper(int width) : canvas_(width, 0) {}

void ReceiptPaper::Reach(int rows) {
  if (rows <= canvas_.Height()) return;
  // Grow in generous steps: a receipt grows a line at a time, and copying
  // the paper for every line would cost more than the drawing.
  canvas_.Resize(std::max(rows, canvas_.Height() * 2 > 1024 ? canvas_.Height() * 2 : 1024));
}

int ReceiptPaper::LineHeight() const {
  int h = 0;
  for (const Item &item : line_) h = std::max(h, item.dots.Height());
  return h;
}

void ReceiptPaper::SetLineX(int x) {
  lineX_ = std::max(x, 0);
  lineAligned_ = false;
}

void ReceiptPaper::AddToLine(Bitmap item) {
  const int w = item.Width();
  line_.push_back({lineX_, std::move(item)});
  lineX_ += w;
}

void ReceiptPaper::DiscardLine() {
  line_.clear();
  lineX_ = 0;
  lineAligned_ = true;
}

void ReceiptPaper::PrintLine(int feed, const LineFormat &format) {
  const int height = LineHeight();
  if (height > 0) {
    int used = 0;
    for (const Item &item : line_) used = std::max(used, item.x + item.dots.Width());
    int shift = 0;
    // Centring: areaWidth 576 and used 200 give a shift of 188. A line wider than the area gets a
    // shift of 0.
    if (lineAligned_ && format.alignment == 1) shift = std::max(0, (format.areaWidth - used) / 2);
    if (lineAligned_ && format.alignment == 2) shift = std::max(0, format.areaWidth - used);
    Reach(y_ + height);
    for (const Item &item : line_) {
      const int x = format.areaLeft + shift + item.x;
      // A 24-row item in a 32-row line starts 8 rows down.
      const int top = y_ + height - item.dots.Height();
      if (!format.upsideDown) {
        canvas_.Draw(item.dots, x, top);
      } else {
        // The whole line turns about the centre of its box.
        const int turnedX = 2 * format.areaLeft + format.areaWidth - x - item.dots.Width();
        const int turnedY = 2 * y_ + height - top - item.dots.Height();
        canvas_.Draw(Turned(item.dots, 2), turnedX, turnedY);
      }
    }
  }
  // A feed shorter than the line still advances by the line's height; an empty line advances by
  // the feed alone.
  y_ += std::max(feed, height);
  DiscardLine();
}

void ReceiptPaper::PrintBand(const Bitmap &picture, const LineFormat &format) {
  int x = format.areaLeft + lineX_;
  // Alignment applies only at the start of a line. Items already buffered on the line are
  // discarded afterwards without being drawn.
  if (lineX_ == 0 && format.alignment == 1)
    x = format.areaLeft + std::max(0, (format.areaWidth - picture.Width()) / 2);
  if (lineX_ == 0 && format.alignment == 2)
    x = format.areaLeft + std::max(0, format.areaWidth - picture.Width());
  Reach(y_ + picture.Height());
  canvas_.Draw(picture, x, y_);
  y_ += picture.Height();
  DiscardLine();
}

void ReceiptPaper::DrawRow(int x0, int x1) {
  Reach(y_ + 1);
  // Fill's right edge is exclusive, so the +1 includes both end dots, whichever of x0 and x1 is
  // larger.
  canvas_.Fill(std::min(x0, x1), y_, std::max(x0, x1) + 1, y_ + 1, Paint::kBlack);
}

// Negative feeds are ignored, so the paper never moves back.
void ReceiptPaper::Feed(int dots) { y_ += std::max(dots, 0); }

Bitmap ReceiptPaper::TakePicture() {
  // Drops the rows that Reach grew beyond the paper's advance.
  canvas_.Resize(y_);
  Bitmap picture = std::move(canvas_);
  canvas_ = Bitmap(picture.Width(), 0);
  y_ = 0;
  DiscardLine();
  return picture;
}

}  // namespace rwsim
