// Where a page-mode object starts. Page mode has no alignment of its own:
// objects are placed by computing their size from what the handle remembers
// of the text and barcode settings, and sending absolute positions.
#pragma once

#include <cstdint>
#include <string>

#include "printer/text_layout_state.h"

namespace rw {

// x and y may be these instead of dots.
inline constexpr int kPlaceStart = -1;
inline constexpr int kPlaceCentre = -2;
inline constexpr int kPlaceFarEdge = -3;

struct PagePoint {
  int x, y;
};

// Resolves the special coordinates for an object of ow x oh dots in the
// page area and direction the layout state holds.
PagePoint PlaceOnPage(const TextLayoutState &layout, int x, int y, int ow, int oh);

struct TextSize {
  int width, height;
};

// Size of text given as UTF-16 code units, measured up to the first control
// character: ASCII cells below U+0100, Kanji cells above, both scaled.
TextSize MeasurePageText(const TextLayoutState &layout, const std::u16string &units);


}  // namespace rw
