// Decoding of the JBIG (T.85) images inside raster blocks and label images,
// with JBIG-KIT's decoder. The image header is checked against the caller's
// bounds before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rwsim {

struct PackedImage {
  int width = 0;        // dots
  int rows = 0;
  int bytesPerRow = 0;
  std::vector<uint8_t> bits;  // rows x bytesPerRow, most significant bit leftmost, 1 = black
};

std::optional<PackedImage> DecodeJbig(const uint8_t *data, size_t n, int maxWidth, int maxRows,
                                      std::string *error);

}  // namespace rwsim
