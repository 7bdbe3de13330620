#include "imaging/bmp_reader.h"

#include "base/byte_order.h"

namespace rw {

std::optional<BmpLayout> InspectBmp(std::span<const uint8_t> data) {
  const uint64_t size = data.size();
  if (size < 14 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  if (size < 14 + 20) return std::nullopt;
  const uint8_t *p = data.data();
  const uint64_t headerSize = Le32(p + 14);
  const int32_t width = static_cast<int32_t>(Le32(p + 18));
  const int32_t storedHeight = static_cast<int32_t>(Le32(p + 22));
  const int bitCount = Le16(p + 28);
  const uint32_t compression = Le32(p + 30);

  if (width <= 0 || storedHeight == 0 || compression != 0) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return std::nullopt;
  const int64_t height = storedHeight > 0 ? int64_t{storedHeight} : -int64_t{storedHeight};
  if (!ImageSizeAllowed(width, height)) return std::nullopt;

  BmpLayout layout;
  layout.width = width;
  layout.height = static_cast<int>(height);
  layout.bottomUp = storedHeight > 0;
  layout.bitCount = bitCount;
  layout.rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
  layout.pixelOffset = Le32(p + 10);
  layout.paletteOffset = 14 + headerSize;

  if (bitCount <= 8) {
    const uint64_t paletteBytes = (uint64_t{1} << bitCount) * 4;
    if (layout.paletteOffset > size || size - layout.paletteOffset < paletteBytes) return std::nullopt;
  }
  if (layout.pixelOffset > size || (size - layout.pixelOffset) / layout.rowBytes < uint64_t(height)) {
    return std::nullopt;
  }
  return layout;
}

std::optional<BmpPicture> ReadBmp(std::span<const uint8_t> data) {
  const auto layout = InspectBmp(data);
  if (!layout) return std::nullopt;
  const int width = layout->width;
  const int height = layout->height;
  const int bitCount = layout->bitCount;
  const uint8_t *palette = data.data() + layout->paletteOffset;

  BmpPicture out;
  out.bitCount = bitCount;
  out.image = RgbImage::Uninitialised(width, height);

  for (int stored = 0; stored < height; ++stored) {
    const uint8_t *src = data.data() + layout->pixelOffset + uint64_t(stored) * layout->rowBytes;
    const int y = layout->bottomUp ? height - 1 - stored : stored;
    uint8_t *dst = out.image.Row(y);
    if (bitCount == 24) {
      for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      continue;
    }
    for (int x = 0; x < width; ++x, dst += 3) {
      const uint8_t *entry = palette + BmpPaletteIndex(src, x, bitCount) * 4;  // blue, green, red, unused
      dst[0] = entry[2];
      dst[1] = entry[1];
      dst[2] = entry[0];
    }
  }
  return out;
}

}  // namespace rw
