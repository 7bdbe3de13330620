/*
 * Reads a bitmap in two steps. InspectBmp turns the headers into a BmpLayout and proves that the
 * palette or masks and every row lie inside the data. ReadBmp then converts the pixels on the
 * strength of that layout, with no further bounds checks, and allocates the RGB picture only once
 * InspectBmp has passed. Each stored row goes to its picture row, flipped for bottom-up files, and
 * palette entries, masked 16- and 32-bit pixels and 24-bit triples all come out in R, G, B order.
 * Every refusal goes through PictureRefused, which records the reason and yields an empty result.
 */
#include "imaging/bmp_reader.h"

#include <bit>
#include <cstdlib>

#include "base/byte_order.h"
#include "imaging/picture_reasons.h"

namespace rw {
namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
// Headers other than the 12-byte one read the masks at this fixed position whatever their size;
// for 56 bytes and more it lies inside the info header.
constexpr uint32_t kBitFields = 3;     // BI_BITFIELDS: channel masks follow the 40-byte header
constexpr uint64_t kMasksOffset = kFileHeaderBytes + 40;

bool KnownHeaderSize(uint64_t size) { return size == 12 || size == 40 || size == 56 || size == 108 || size == 124; }

// A channel of `mask` scaled to 0-255, whatever its width.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  // Shifting the field down to bit 0 and dividing by its all-ones value maps 0 to 0 and the top to
  // 255; for green 0x03E0 the field is 31, so 16 gives 16 * 255 / 31 = 131.
  const int shift = std::countr_zero(mask);
  const uint32_t field = mask >> shift;
  const uint64_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>(value * 255 / field);
}

std::optional<BmpLayout> Refused(const char *why) { return PictureRefused("the BMP data is refused: %s", why); }

}  // namespace

std::optional<BmpLayout> InspectBmp(std::span<const uint8_t> data) {
  const uint64_t size = data.size();
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return Refused("it does not start with \"BM\"");
  // 18 bytes: the file header plus the info header's size field.
  if (size < kFileHeaderBytes + 4) return Refused("its headers are cut short");
  const uint8_t *p = data.data();
  const uint64_t headerSize = Le32(p + 14);
  if (!KnownHeaderSize(headerSize))
    return PictureRefused("the BMP info header of %llu bytes is not one of 12, 40, 56, 108 or 124",
                          static_cast<unsigned long long>(headerSize));
  // With the whole info header present, every later fixed-offset read is in the data, up to the
  // colour count at 46 for the 40-byte form.
  if (size < kFileHeaderBytes + headerSize) return Refused("its headers are cut short");

  const bool core = headerSize == 12;
  // The 12-byte header stores unsigned 16-bit sizes; the others use signed 32-bit ones, where a
  // negative height marks rows stored top first.
  const int64_t width = core ? int64_t{Le16(p + 18)} : int64_t{static_cast<int32_t>(Le32(p + 18))};
  const int64_t storedHeight = core ? int64_t{Le16(p + 20)} : int64_t{static_cast<int32_t>(Le32(p + 22))};
  const int bitCount = Le16(p + (core ? 24 : 28));
  const uint32_t compression = core ? kUncompressed : Le32(p + 30);
  const int64_t height = std::abs(storedHeight);
  if (width <= 0 || height == 0) return Refused("its width or height is zero or negative");
  if (!ImageSizeAllowed(width, height)) return PictureSizeRefused("the BMP picture", width, height);

  BmpLayout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.bottomUp = storedHeight > 0;
  layout.bitCount = bitCount;
  // Rows are padded to 4 bytes: width 10 at 4 bits is 40 bits, rounded up to 64, which gives 8
  // bytes.
  layout.rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
  layout.pixelOffset = Le32(p + 10);

  switch (bitCount) {
    case 1:
    case 4:
    case 8: {
      if (compression != kUncompressed)
        return PictureRefused("the BMP picture is compressed (method %u), which is not read", compression);
      layout.paletteOffset = kFileHeaderBytes + headerSize;
      layout.paletteEntryBytes = core ? 3 : 4;
      const uint32_t used = core ? 0 : Le32(p + 46);
      const uint32_t most = 1u << bitCount;
      // A count of 0, or one above what the bits allow, means the full 2^bits; for 8 bits a count
      // of 16 gives 16 entries.
      layout.paletteEntries = static_cast<int>(used == 0 || used > most ? most : used);
      const uint64_t paletteBytes = uint64_t(layout.paletteEntries) * layout.paletteEntryBytes;
      // Comparing what remains after the offset, rather than adding to it, keeps a huge offset or
      // count from wrapping.
      if (layout.paletteOffset > size || size - layout.paletteOffset < paletteBytes)
        return Refused("it ends inside its palette");
      break;
    }
    case 24:
      if (compression != kUncompressed)
        return PictureRefused("the BMP picture is compressed (method %u), which is not read", compression);
      break;
    case 16:
    case 32:
      if (compression == kUncompressed) {
        layout.masks = bitCount == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                      : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
      } else if (compression == kBitFields && !core) {
        if (size < kMasksOffset + 12) return Refused("it ends inside its channel masks");
        layout.masks = {Le32(p + kMasksOffset), Le32(p + kMasksOffset + 4), Le32(p + kMasksOffset + 8)};
      } else {
        return PictureRefused("the BMP picture is compressed (method %u), which is not read", compression);
      }
      break;
    default:
      return PictureRefused("the BMP picture has %d bits per pixel; 1, 4, 8, 16, 24 and 32 are read", bitCount);
  }

  // Rows follow one another from the pixel offset; the last one may lack its
  // padding.
  const uint64_t lastRow = (uint64_t(width) * bitCount + 7) / 8;
  // Width 10 at 4 bits gives a stride of 8 and a last row of 5 bytes, so a height of 3 needs 2 * 8
  // + 5 = 21 bytes after the offset.
  if (layout.pixelOffset > size || size - layout.pixelOffset < uint64_t(height - 1) * layout.rowBytes + lastRow)
    return PictureRefused("the BMP data (%llu bytes) ends before the last pixel of its %lldx%lld picture",
                          static_cast<unsigned long long>(size), static_cast<long long>(width),
                          static_cast<long long>(height));

  // A palette shorter than the bit count allows must hold every entry the
  // pixels name.
  if (bitCount <= 8 && layout.paletteEntries < (1 << bitCount)) {
    for (int64_t stored = 0; stored < height; ++stored) {
      const uint8_t *row = p + layout.pixelOffset + uint64_t(stored) * layout.rowBytes;
      for (int64_t x = 0; x < width; ++x) {
        const unsigned index = BmpPaletteIndex(row, x, bitCount);
        if (index >= unsigned(layout.paletteEntries))
          return PictureRefused("a BMP pixel names palette entry %u; the palette has %d", index,
                                layout.paletteEntries);
      }
    }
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
    // For bottom-up data, stored row 0 lands on the last picture row.
    const int y = layout->bottomUp ? height - 1 - stored : stored;
    uint8_t *dst = out.image.Row(y);
    for (int x = 0; x < width; ++x, dst += 3) {
      switch (bitCount) {
        case 24:
          // 24-bit pixels are stored blue, green, red.
          dst[0] = src[3 * x + 2];
          dst[1] = src[3 * x + 1];
          dst[2] = src[3 * x];
          break;
        case 16:
        case 32: {
          const uint32_t pixel = bitCount == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
          for (int c = 0; c < 3; ++c) dst[c] = Channel(pixel, layout->masks[c]);
          break;
        }
        default: {
          // InspectBmp found every index inside the palette.
          const unsigned index = BmpPaletteIndex(src, x, bitCount);
          // Only the first three bytes of an entry are used, whether it has 3 or 4.
          const uint8_t *entry = palette + index * layout->paletteEntryBytes;  // blue, green, red
          dst[0] = entry[2];
          dst[1] = entry[1];
          dst[2] = entry[0];
        }
      }
    }
  }
  return out;
}

}  // namespace rw
