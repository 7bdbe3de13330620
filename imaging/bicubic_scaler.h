// Resampling of RGB pictures to the printed size.
#pragma once

#include "imaging/bit_image.h"

namespace rw {

// Bicubic convolution (a = -1) to width x height, which the pipeline asks
// for only when it differs from the picture's size. Sampling points sit at
// (x + 0.4999999) * scale - 0.5, which keeps printed output identical to the
// printers' long-standing rendering of the same files.
RgbImage ScaleBicubic(const RgbImage &source, int width, int height);

}  // namespace rw
