// JBIG data from outside: the decoder must refuse it or produce exactly the
// picture it announces, and the exported functions must agree.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "imaging/jbig_codec.h"
#include "rollwise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto image = rw::DecodeJbig(std::span<const uint8_t>(data, size), true);
  int w = -1, h = -1;
  const int ok = JX_Image_DecodeImageSizeFromJBIGData(data, static_cast<int>(size), &w, &h);
  if (ok != (image ? 1 : 0)) std::abort();
  if (!image) return 0;
  if (w != image->width || h != image->height) std::abort();
  if (image->bits.size() != size_t(image->bytesPerRow) * size_t(image->height)) std::abort();
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  if (JX_Image_DecodeRGBAImageFromJBIGData(data, static_cast<int>(size), 0, 1, pixels.data(), &w, &h) != 1) {
    std::abort();
  }
  return 0;
}
