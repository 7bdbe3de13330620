// The encoded-picture entry: bitmap reader, signature check, header limits,
// the PNG inflate guard and the general decoder, then scaling and
// binarization to a small size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/image_decoder.h"
#include "imaging/raster_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto decoded = rw::DecodeWithGeneralDecoder(bytes);
  if (decoded && decoded->pixels.size() != size_t(decoded->width) * size_t(decoded->height) * 3) std::abort();
  (void)rw::ProbeImageSize(bytes);
  const int method = static_cast<int>(size % 3);
  const auto bits = rw::BitImageFromEncodedImage(bytes, 13, 7, method);
  if (bits && (bits->bytesPerRow != 2 || bits->bits.size() != 14)) std::abort();
  return 0;
}
