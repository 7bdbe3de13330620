// Reader for binary PNM pictures (P5 grey, P6 colour; samples of one byte,
// or two big-endian bytes when the maximum value exceeds 255). It stands in
// for the general decoder, which does not check that the samples are there
// and reads its 16-bit grey pictures past the end of its own buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/bit_image.h"

namespace rw {

struct PnmLayout {
  int width = 0;
  int height = 0;
  int channels = 0;     // 1 grey, 3 colour
  int sampleBytes = 0;  // 1, or 2 when maxValue > 255
  int maxValue = 0;
  size_t pixelOffset = 0;
};

// What the header says, once the data is known to hold every sample and the
// picture to be within kMaxImagePixels.
std::optional<PnmLayout> InspectPnm(std::span<const uint8_t> data);

// The picture as RGB, each sample scaled from 0..maxValue to 0..255.
std::optional<RgbImage> ReadPnm(std::span<const uint8_t> data);

}  // namespace rw
