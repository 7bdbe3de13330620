/*
 * Start checks a raster layout and sizes one reusable row of head_width grey bytes; Convert then
 * fills that row from each raster line and returns a pointer to it. Start must succeed before
 * Convert is called, and each Convert overwrites the row the previous call returned.
 */
#include "printer_app/raster_rows.h"

#include <algorithm>

namespace printer_app {

bool RasterRows::Start(const RasterLayout &layout, int head_width, std::string *why) {
  // Only the page width and bit depth are checked here; head_width is taken as given.
  if (layout.width == 0 || layout.width > 65536) {
    *why = "the raster page is " + std::to_string(layout.width) + " dots wide";
    return false;
  }
  if (layout.bits_per_pixel != 1 && layout.bits_per_pixel != 8 && layout.bits_per_pixel != 24) {
    *why = "raster with " + std::to_string(layout.bits_per_pixel) + " bits per pixel is not printed (1, 8 or 24)";
    return false;
  }
  layout_ = layout;
  head_width_ = head_width;
  // Every byte starts at 255 (white), and the row is sized again on each Start.
  row_.assign(static_cast<size_t>(head_width), 255);
  return true;
}

const uint8_t *RasterRows::Convert(const unsigned char *line) {
  const int width = static_cast<int>(layout_.width);
  // Page column of the head's first dot: the page is centred on the head.
  const int offset = (width - head_width_) / 2;
  for (int x = 0; x < head_width_; ++x) {
    const int px = x + offset;
    uint8_t grey = 255;
    if (px >= 0 && px < width) {
      switch (layout_.bits_per_pixel) {
        case 1: {
          // Pixels are packed most significant bit first: pixel 10 is bit 5 of byte 1.
          bool set = (line[px >> 3] >> (7 - (px & 7))) & 1;
          // With black_is_high a set bit is black (0); without it a set bit is white.
          grey = set == layout_.black_is_high ? 0 : 255;
          break;
        }
        case 8:
          grey = layout_.black_is_high ? static_cast<uint8_t>(255 - line[px]) : line[px];
          break;
        default: {
          const unsigned char *p = line + 3 * px;
          // Weighted sum per thousand: pure red (255, 0, 0) gives 76245 / 1000 = 76.
          grey = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
          break;
        }
      }
    }
    row_[static_cast<size_t>(x)] = grey;
  }
  // The pointer stays valid until the next Convert or Start.
  return row_.data();
}

}  // namespace printer_app
