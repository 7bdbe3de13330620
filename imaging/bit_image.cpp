/*
 * Trims each row in place: the byte that holds dot `width` keeps only its leading picture bits,
 * and every later byte of the row is zeroed.
 */
#include "imaging/bit_image.h"

#include <algorithm>

namespace rw {

void ClearPaddingBits(BitImage &image) {
  if (image.width < 0 || image.bytesPerRow <= 0) return;
  const int64_t rowBits = int64_t{image.bytesPerRow} * 8;
  if (image.width >= rowBits) return;
  const int firstByte = image.width / 8;
  const int keptBits = image.width % 8;
  // For width 10, keptBits is 2, and 0xFF00 >> 2 narrows to 0xC0.
  const uint8_t keepMask = static_cast<uint8_t>(0xFF00 >> keptBits);
  for (int y = 0; y < image.height; ++y) {
    uint8_t *row = image.Row(y);
    int from = firstByte;
    if (keptBits != 0) row[from++] &= keepMask;
    std::fill(row + from, row + image.bytesPerRow, uint8_t{0});
  }
}

}  // namespace rw
