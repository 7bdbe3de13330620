// The bitmap reader on arbitrary bytes: it must refuse or return a picture
// that matches what its header inspection promised.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto layout = rw::InspectBmp(bytes);
  const auto picture = rw::ReadBmp(bytes);
  if (layout.has_value() != picture.has_value()) std::abort();
  if (picture && (picture->image.width != layout->width || picture->image.height != layout->height ||
                  !picture->image.pixels)) {
    std::abort();
  }
  return 0;
}
