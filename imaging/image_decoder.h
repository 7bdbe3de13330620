// Encoded pictures in memory or in files: the general decoder behind the
// bitmap reader, the size probe, and bounded file reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/bit_image.h"

namespace rw {

// Files larger than this are refused before they are read.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t{256} << 20;

// The general decoder takes JPEG, PNG, BMP and GIF (first frame), and binary
// PNM (P5, P6) is read by pnm_reader.h, all recognised by their signatures;
// anything else is refused without reaching the decoder. Pictures over kMaxImagePixels are refused
// from their headers, and so is data that cannot give every pixel its
// headers declare (image_completeness.h), before the decoder allocates.
std::optional<RgbImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data);

struct ImageInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // the bitmap header's bit count, else 8 x channels
};

// Width and height of an encoded picture from its headers, under the same
// checks as decoding (the bitmap reader's first, then the general decoder's).
std::optional<ImageInfo> ProbeImageSize(std::span<const uint8_t> data);

// The whole content of a regular file of 1 to kMaxImageFileBytes bytes, or
// nothing when it cannot be opened or read in full.
std::optional<std::vector<uint8_t>> ReadImageFile(const char *path);

}  // namespace rw
