// Pictures to bit images: encoded images (in memory or in a file) are
// decoded, scaled, turned grey and binarized; caller pixels are turned grey
// (or taken as bits) and binarized. Every function returns nothing on
// failure and keeps no state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/binarization.h"
#include "imaging/bit_image.h"
#include "imaging/grey_conversion.h"

namespace rw {

// Caller pixels: `height` rows of `stride` bytes in one of the PixelFormat
// layouts. `available` is how many bytes the caller vouches for; nothing is
// read unless it covers stride x height (a negative count covers nothing).
struct PixelSource {
  const uint8_t *pixels = nullptr;
  int64_t available = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  int format = 0;
};

// An encoded picture at exactly width x height (both > 0), bytes per row
// (width + 7) / 8. The bitmap reader is tried first; when it takes the data
// but a later step fails, the general decoder gets a second chance.
std::optional<BitImage> BitImageFromEncodedImage(std::span<const uint8_t> data, int width, int height, int method);

// Caller pixels at their own size. The bit formats are copied (bit-reversed
// for kPixelBitsLsbFirst) with bytes per row = stride, whatever the method;
// their bits past `width` are left as the caller had them. Refused: unknown
// format or method, non-positive sizes, a stride too short for one row of
// the colour and grey formats, more than kMaxImagePixels, or fewer bytes
// available than stride x height.
std::optional<BitImage> BitImageFromPixels(const PixelSource &source, int method);

// The size an image is printed at, from the caller's request and the
// picture's own size (0 when unknown): both given keeps them, one given
// derives the other from the aspect ratio (unsigned, truncating), neither
// keeps the picture's size. Nothing when a side ends up non-positive or the
// result exceeds kMaxImagePixels.
std::optional<PrintSize> SettlePrintSize(int requestedWidth, int requestedHeight, int imageWidth, int imageHeight);

// Ready-to-send bit images for the printer commands: the size settled as
// above, converted, and with the padding bits of every row cleared.
std::optional<BitImage> PrintableBitImageFromEncodedImage(std::span<const uint8_t> data, int requestedWidth,
                                                          int requestedHeight, int method);
std::optional<BitImage> PrintableBitImageFromImageFile(const char *path, int requestedWidth, int requestedHeight,
                                                       int method);
std::optional<BitImage> PrintableBitImageFromPixels(const PixelSource &source, int method);

}  // namespace rw
