#include "sim/render/page_canvas.h"

#include <algorithm>

#include "sim/render/render_limits.h"

namespace rwsim {
namespace {
// The page a printer offers before a stream sets an area.
constexpr int kDefaultPageRows = 1200;
}  // namespace

PageCanvas::PageCanvas(int width)
    : width_(width), maxRows_(std::min<int>(kMaxPageRows, int(kMaxReceiptDots / size_t(width)))), canvas_(width, 0) {}

void PageCanvas::Reset() {
  canvas_ = Bitmap(width_, 0);
  direction_ = 0;
  SetArea(0, 0, width_, std::min(kDefaultPageRows, maxRows_));
  areaSet_ = false;
}

void PageCanvas::SetArea(int x, int y, int width, int height) {
  areaX_ = std::clamp(x, 0, width_ - 1);
  areaY_ = std::clamp(y, 0, maxRows_ - 1);
  areaW_ = std::clamp(width, 1, width_ - areaX_);
  areaH_ = std::clamp(height, 1, maxRows_ - areaY_);
  // The page is as long as the areas the stream set; the default area only
  // counts while none was set.
  if (!areaSet_ || areaY_ + areaH_ > canvas_.Height()) canvas_.Resize(areaY_ + areaH_);
  areaSet_ = true;
}

void PageCanvas::Clear() {
  canvas_.Fill(0, 0, canvas_.Width(), canvas_.Height(), Paint::kWhite);
}

void PageCanvas::Physical(int u, int v, int *x, int *y) const {
  switch (direction_) {
    case 0: *x = areaX_ + u; *y = areaY_ + v; break;
    case 1: *x = areaX_ + v; *y = areaY_ + areaH_ - 1 - u; break;
    case 2: *x = areaX_ + areaW_ - 1 - u; *y = areaY_ + areaH_ - 1 - v; break;
    default: *x = areaX_ + areaW_ - 1 - v; *y = areaY_ + u; break;
  }
}

void PageCanvas::Place(const Bitmap &item, int u, int v) {
  if (item.Empty()) return;
  int x0, y0, x1, y1;
  Physical(u, v, &x0, &y0);
  Physical(u + item.Width() - 1, v + item.Height() - 1, &x1, &y1);
  // Logical u runs up the page for direction 1, so the item turns a
  // quarter counter-clockwise (three quarters clockwise), and so on.
  static const int kTurns[] = {0, 3, 2, 1};
  const int x = std::min(x0, x1), y = std::min(y0, y1);
  if (direction_ == 0)
    canvas_.DrawClipped(item, x, y, areaX_, areaY_, areaX_ + areaW_, areaY_ + areaH_);
  else
    canvas_.DrawClipped(Turned(item, kTurns[direction_]), x, y, areaX_, areaY_, areaX_ + areaW_, areaY_ + areaH_);
}

void PageCanvas::FillLogical(int u0, int v0, int u1, int v1, Paint paint) {
  int x0, y0, x1, y1;
  Physical(u0, v0, &x0, &y0);
  Physical(u1, v1, &x1, &y1);
  const int left = std::max(std::min(x0, x1), areaX_), right = std::min(std::max(x0, x1) + 1, areaX_ + areaW_);
  const int top = std::max(std::min(y0, y1), areaY_), bottom = std::min(std::max(y0, y1) + 1, areaY_ + areaH_);
  canvas_.Fill(left, top, right, bottom, paint);
}

}  // namespace rwsim
