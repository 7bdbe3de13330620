// Grey pictures to bit images: ordered dither, mean threshold and error
// diffusion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "imaging/bit_image.h"
#include "imaging/grey_conversion.h"
#include "rollwise.h"

namespace rw {

// The public codes under the names the pipeline uses.
enum BinarizationMethod : int {
  kOrderedDither = ROLLWISE_BINARIZE_ORDERED_DITHER,
  kMeanThreshold = ROLLWISE_BINARIZE_MEAN_THRESHOLD,
  kErrorDiffusion = ROLLWISE_BINARIZE_ERROR_DIFFUSION,
};

// The 16 x 16 Bayer index matrix, row-major, with its single 255 lowered to
// 254 so that white paper (255) never gets a dot.
extern const std::array<uint8_t, 256> kDitherMatrix;

// A bit image of the grey picture's size with (width + 7) / 8 bytes per row,
// or nothing for an unknown method.
std::optional<BitImage> Binarize(const GreyView &grey, int method);

}  // namespace rw
