// Bitmaps store their pixels as they are, so the bytes they need follow
// from the header alone.
#include <cstdlib>

#include "imaging/bit_image.h"
#include "imaging/bmp_reader.h"
#include "base/byte_order.h"
#include "imaging/image_completeness.h"

namespace rw {
namespace {

// Where the general decoder takes a bitmap's palette size from: the room
// between the headers and the pixel offset (with a fixed 24 for the 12-byte
// header, as it counts).
int64_t DecoderPaletteEntries(uint64_t offset, uint64_t headerSize) {
  const int64_t room = static_cast<int64_t>(offset) - 14;
  return headerSize == 12 ? (room - 24) / 3 : (room - static_cast<int64_t>(headerSize)) >> 2;
}

}  // namespace

bool BmpHoldsEveryPixel(std::span<const uint8_t> data) {
  const uint64_t size = data.size();
  if (size < 18) return false;
  const uint8_t *p = data.data();
  const uint64_t offset = Le32(p + 10), headerSize = Le32(p + 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
    return false;
  }
  if (size < 14 + headerSize) return false;
  const bool core = headerSize == 12;
  const int64_t width = core ? Le16(p + 18) : int32_t(Le32(p + 18));
  const int64_t height = std::abs(core ? int64_t{Le16(p + 20)} : int64_t{int32_t(Le32(p + 22))});
  const unsigned bits = Le16(p + (core ? 24 : 28));
  if (!ImageSizeAllowed(width, height)) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

  // Rows are read one after the other from the pixel offset; the padding of
  // the last one may be missing.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4, lastRow = (uint64_t(width) * bits + 7) / 8;
  if (offset > size || size - offset < uint64_t(height - 1) * stride + lastRow) return false;
  if (bits > 8) return true;

  // The decoder fills only the palette entries the file has room for and
  // looks every index up without checking it.
  const int64_t entries = DecoderPaletteEntries(offset, headerSize);
  if (entries <= 0 || entries > 256) return false;
  if (14 + headerSize + uint64_t(entries) * (core ? 3 : 4) > size) return false;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t *row = p + offset + uint64_t(y) * stride;
    for (int64_t x = 0; x < width; ++x) {
      if (BmpPaletteIndex(row, x, bits) >= entries) return false;
    }
  }
  return true;
}

}  // namespace rw
