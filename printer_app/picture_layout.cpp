/*
 * Scales a grey picture to the paper and feeds it to a JobSession as one page: Scaled picks the
 * size, PrintPicture checks receipt length, resizes, then adds centred rows between StartPage and
 * EndPage.
 */
#include "printer_app/picture_layout.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <vector>

namespace printer_app {
namespace {

struct Size {
  int width, height;
};

Size Scaled(const JobSettings &s, int width, int height) {
  const bool stretch = s.scaling == PAPPL_SCALING_FIT || s.scaling == PAPPL_SCALING_FILL;
  if (!s.label) {
    if (width <= s.width && !stretch) return {width, height};
    // A 1000 by 500 picture on a 576-dot head becomes 576 by 288; the height never drops below one
    // row.
    long h = static_cast<long>(height) * s.width / width;
    return {s.width, static_cast<int>(std::max(1L, h))};
  }
  // Fitted inside the label: the tighter side decides.
  double fx = static_cast<double>(s.width) / width, fy = static_cast<double>(s.label_height) / height;
  // For a 400 by 240 label and an 800 by 300 picture, fx is 0.5 and fy 0.8, so 0.5 gives 400 by
  // 150.
  double f = std::min(fx, fy);
  if (f >= 1.0 && !stretch) return {width, height};
  return {std::max(1, static_cast<int>(width * f)), std::max(1, static_cast<int>(height * f))};
}

}  // namespace

bool PrintPicture(JobSession &session, const uint8_t *grey, int width, int height) {
  const JobSettings &s = session.settings();
  Size size = Scaled(s, width, height);
  // Length is checked after scaling, since shrinking to the head's width can bring a long picture
  // under the limit.
  if (!s.label && size.height > kMaxReceiptDots)
    return session.Fail("the picture would be " + std::to_string(size.height) + " dots long; a receipt ends at " +
                            std::to_string(kMaxReceiptDots) + " dots (4 m of paper)",
                        PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
  std::vector<uint8_t> resized;
  if (size.width != width || size.height != height) {
    resized.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    if (!stbir_resize_uint8(grey, width, height, width, resized.data(), size.width, size.height, size.width, 1))
      return session.Fail("could not scale the picture");
    grey = resized.data();
  }
  if (!session.StartPage()) return false;
  // The row starts white and only the picture's span is overwritten, so the side margins stay
  // white on every row.
  std::vector<uint8_t> row(static_cast<size_t>(s.width), 255);
  const int left = std::max(0, (s.width - size.width) / 2);
  // Only labels get blank rows above: 45 for a 150-row picture on a 240-dot label.
  const int top = s.label ? std::max(0, (s.label_height - size.height) / 2) : 0;
  for (int y = 0; y < top; ++y)
    if (!session.AddRow(row.data())) return false;
  for (int y = 0; y < size.height; ++y) {
    const uint8_t *src = grey + static_cast<size_t>(y) * static_cast<size_t>(size.width);
    std::copy(src, src + std::min(size.width, s.width), row.begin() + left);
    if (!session.AddRow(row.data())) return false;
  }
  return session.EndPage();
}

}  // namespace printer_app
