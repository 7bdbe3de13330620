/*
 * Resolves the special placement codes into dot positions and measures text from the sizes the
 * layout state remembers. PlaceOnPage clamps the object to the page area, then resolves x and y
 * against the area's width or height, swapped for the two rotated directions. MeasurePageText adds
 * up scaled cell widths and takes the taller scaled cell height.
 */
#include "printer/page_placement.h"

#include <algorithm>
#include <cstring>

#include "rollwise.h"

namespace rw {

PagePoint PlaceOnPage(const TextLayoutState &layout, int x, int y, int ow, int oh) {
  const int aw = layout.Get(LayoutField::kPageAreaWidth);
  const int ah = layout.Get(LayoutField::kPageAreaHeight);
  const int d = layout.Get(LayoutField::kPageDrawDirection);
  ow = std::min(ow, aw);
  oh = std::min(oh, ah);
  const bool known = d >= ROLLWISE_PAGE_DIRECTION_LEFT_TO_RIGHT && d <= ROLLWISE_PAGE_DIRECTION_TOP_TO_BOTTOM;
  // Rotated: x runs along the area's height.
  const bool across = d == ROLLWISE_PAGE_DIRECTION_BOTTOM_TO_TOP || d == ROLLWISE_PAGE_DIRECTION_TOP_TO_BOTTOM;
  // 64-bit so hostile area sizes cannot overflow.
  auto resolve = [&](int v, int along, int size) -> int {
    if (v == kPlaceStart) return 0;
    // With an unrecognized direction only kPlaceStart is resolved; the centre and far-edge codes
    // pass through unchanged.
    if (!known) return v;
    // For example, 576 dots along the axis and an object 200 wide give (576 - 200) / 2 = 188.
    if (v == kPlaceCentre) return static_cast<int>((static_cast<int64_t>(along) - size) / 2);
    if (v == kPlaceFarEdge) return static_cast<int>(static_cast<int64_t>(along) - size);
    return v;
  };
  return {resolve(x, across ? ah : aw, ow), resolve(y, across ? aw : ah, oh)};
}

TextSize MeasurePageText(const TextLayoutState &layout, const std::u16string &units) {
  // Stored scales are one less than the multiplier, so a stored 0 means normal size and 1 means
  // double.
  const int64_t hs = layout.Get(LayoutField::kHorizontalScale) + int64_t{1};
  const int64_t vs = layout.Get(LayoutField::kVerticalScale) + int64_t{1};
  const int64_t asciiW = layout.Get(LayoutField::kAsciiCharWidth), kanjiW = layout.Get(LayoutField::kKanjiCharWidth);
  int64_t width = 0;
  for (char16_t u : units) {
    // Measuring stops at the first control character, such as a newline.
    if (u < 0x20) break;
    width += (u < 0x100 ? asciiW : kanjiW) * hs;
  }
  int64_t height = std::max(layout.Get(LayoutField::kAsciiCharHeight) * vs, layout.Get(LayoutField::kKanjiCharHeight) * vs);
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(width), clamp(height)};
}

}  // namespace rw
