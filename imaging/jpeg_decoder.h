// JPEG through libjpeg-turbo (baseline, extended, progressive and
// arithmetic-coded frames; grey, YCbCr, RGB, CMYK and YCCK). The library's
// warnings about the data itself (its premature end, corrupt codes, missing
// restart markers) count as errors, so a picture is handed on only when the
// data gave every pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/image_decoder.h"

namespace rw {

// The header's size, once it is known to be within kMaxImagePixels.
std::optional<ImageInfo> InspectJpeg(std::span<const uint8_t> data);

std::optional<PlannedImage> DecodeJpeg(std::span<const uint8_t> data, const SizePlan &plan);

}  // namespace rw
