// Turns the lines of a PWG or Apple raster page into rows of grey the width
// of the printer's head: centred, cropped where the page is wider.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printer_app {

struct RasterLayout {
  unsigned width = 0;           // cupsWidth
  unsigned bits_per_pixel = 0;  // 1, 8 or 24
  bool black_is_high = false;   // device black (K): 1 or 255 is black
};

class RasterRows {
 public:
  // False with `why` for a layout this converter does not read.
  bool Start(const RasterLayout &layout, int head_width, std::string *why);
  // The grey row of one raster line (layout.width pixels packed as declared).
  const uint8_t *Convert(const unsigned char *line);

 private:
  RasterLayout layout_;
  int head_width_ = 0;
  std::vector<uint8_t> row_;
};

}  // namespace printer_app
