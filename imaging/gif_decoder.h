// GIF through giflib: the first frame, drawn on the logical screen. Screen
// pixels the frame does not cover, and the frame's transparent pixels, are
// white paper. giflib reports data that ends early or codes that are
// corrupt, so a picture it hands on holds every pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/image_decoder.h"

namespace rw {

// The screen's size, once the first frame is known to decode whole.
std::optional<ImageInfo> InspectGif(std::span<const uint8_t> data);

// Nothing, with the reason recorded, when the screen is over
// kMaxImagePixels, the data holds no frame or a frame outside the screen,
// or the library reports it cut short or corrupt.
std::optional<PlannedImage> DecodeGif(std::span<const uint8_t> data, const SizePlan &plan);

}  // namespace rw
