// PNG through libpng: one pass of the library's inflate and filters
// straight into the rows of the RGB picture. Transparency and gamma are not
// applied (the colour samples are printed as stored), 16-bit samples keep
// their high byte, and low bit depths are scaled to 0-255.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/image_decoder.h"

namespace rw {

// The header's size, once it is known to be within kMaxImagePixels.
std::optional<ImageInfo> InspectPng(std::span<const uint8_t> data);

// Nothing when the library reports the data cut short, corrupt (checksums
// included), carrying more image data than the picture needs, or otherwise
// unreadable.
std::optional<PlannedImage> DecodePng(std::span<const uint8_t> data, const SizePlan &plan);

}  // namespace rw
