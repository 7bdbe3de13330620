// Encoded pictures in memory or in files: the general decoder, the size
// probe, and bounded file reading.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "imaging/bit_image.h"

namespace rw {

// Files larger than this are refused before they are read.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t{256} << 20;

struct ImageInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // the bitmap header's bit count, else 8 x channels
};

// Given a picture's full size, the size it will be printed at, or nothing
// when it cannot be printed.
using SizePlan = std::function<std::optional<PrintSize>(int width, int height)>;

// A decoded picture and the size its plan chose. The pixels are at the
// picture's full size, except for a JPEG that the plan shrinks to half its
// size or less both ways: that one is decoded at 1/2, 1/4 or 1/8 of its
// size, never below the planned size, and the caller scales from there.
struct PlannedImage {
  RgbImage rgb;
  PrintSize target;
};

// The general decoder takes JPEG (libjpeg-turbo), PNG (libpng), BMP
// (bmp_reader.h), GIF (first frame, giflib) and binary PNM (P5, P6;
// pnm_reader.h), recognised by their signatures; anything else is refused
// without reaching a decoder.
// Pictures over kMaxImagePixels are refused from their headers before any
// pixel memory is set aside, and so is data that ends before its last pixel
// or is corrupt: no picture is handed on with pixels the data did not give.
std::optional<PlannedImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data, const SizePlan &plan);

// The same at full size.
std::optional<RgbImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data);

// Width and height of an encoded picture from its headers, under the same
// size limits as decoding. BMP and GIF data is also checked to hold every
// pixel; PNG and JPEG data is only found short or corrupt when it is
// decoded.
std::optional<ImageInfo> ProbeImageSize(std::span<const uint8_t> data);

// The whole content of a regular file of 1 to kMaxImageFileBytes bytes, or
// nothing when it cannot be opened or read in full.
std::optional<std::vector<uint8_t>> ReadImageFile(const char *path);

}  // namespace rw
