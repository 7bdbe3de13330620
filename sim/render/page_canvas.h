// The page of page mode. Objects are placed in the print area in logical
// coordinates (u along the print direction, v across it) and turn with the
// direction: 0 left to right from the top left, 1 bottom to top from the
// bottom left, 2 right to left from the bottom right, 3 top to bottom from
// the top right. Everything is clipped to the area.
#pragma once

#include "sim/render/bitmap.h"

namespace rwsim {

class PageCanvas {
 public:
  explicit PageCanvas(int width);

  // Starts an empty page with the printer's default area.
  void Reset();
  void SetArea(int x, int y, int width, int height);
  void SetDirection(int direction) { direction_ = direction & 3; }
  int Direction() const { return direction_; }
  // Extent of the area along u and along v.
  int LogicalWidth() const { return direction_ & 1 ? areaH_ : areaW_; }
  int LogicalHeight() const { return direction_ & 1 ? areaW_ : areaH_; }

  // Draws `item` (upright) with its top-left corner at logical (u, v).
  void Place(const Bitmap &item, int u, int v);
  // Fills the logical rectangle between two corners, both included.
  void FillLogical(int u0, int v0, int u1, int v1, Paint paint);
  bool Blank() const { return canvas_.Blank(); }
  const Bitmap &Picture() const { return canvas_; }
  void Clear();

 private:
  void Physical(int u, int v, int *x, int *y) const;

  int width_;
  int maxRows_;
  Bitmap canvas_;
  int areaX_ = 0, areaY_ = 0, areaW_ = 0, areaH_ = 0;
  int direction_ = 0;
  bool areaSet_ = false;
};

}  // namespace rwsim
