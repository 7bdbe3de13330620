#include "printer/page_placement.h"

#include <locale.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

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
    if (!known) return v;
    if (v == kPlaceCentre) return static_cast<int>((static_cast<int64_t>(along) - size) / 2);
    if (v == kPlaceFarEdge) return static_cast<int>(static_cast<int64_t>(along) - size);
    return v;
  };
  return {resolve(x, across ? ah : aw, ow), resolve(y, across ? aw : ah, oh)};
}

TextSize MeasurePageText(const TextLayoutState &layout, const std::u16string &units) {
  const int64_t hs = layout.Get(LayoutField::kHorizontalScale) + int64_t{1};
  const int64_t vs = layout.Get(LayoutField::kVerticalScale) + int64_t{1};
  const int64_t asciiW = layout.Get(LayoutField::kAsciiCharWidth), kanjiW = layout.Get(LayoutField::kKanjiCharWidth);
  int64_t width = 0;
  for (char16_t u : units) {
    if (u < 0x20) break;
    width += (u < 0x100 ? asciiW : kanjiW) * hs;
  }
  int64_t height = std::max(layout.Get(LayoutField::kAsciiCharHeight) * vs, layout.Get(LayoutField::kKanjiCharHeight) * vs);
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(width), clamp(height)};
}

std::u16string DecodeEnvironmentText(const char *text) {
  std::u16string out;
  if (text == nullptr) return out;
  const size_t length = std::strlen(text);
  out.reserve(length);
  locale_t env = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  locale_t previous = env ? uselocale(env) : static_cast<locale_t>(0);
  std::mbstate_t state{};
  size_t at = 0;
  while (at < length) {
    wchar_t wc = 0;
    size_t n = env ? std::mbrtowc(&wc, text + at, length - at, &state) : static_cast<size_t>(-1);
    if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      // Sign extension: a byte of 80h or above becomes a unit of FF80h or above.
      out.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[at]))));
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    auto cp = static_cast<uint32_t>(wc);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    at += n;
  }
  if (env) {
    uselocale(previous);
    freelocale(env);
  }
  return out;
}

}  // namespace rw
