// Pictures leave the engine as 1-bit greyscale PNG files: a receipt is
// black and white, and one bit per dot keeps files small and fast to write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/render/bitmap.h"

namespace rwsim {

// The PNG bytes of `bmp` (black dots are 0, white 1); a picture without
// rows becomes one white row, as PNG has no empty images.
std::vector<uint8_t> EncodePng(const Bitmap &bmp);

// Writes through a temporary name and renames, so that a reader never sees
// half a file. False with a reason when the file cannot be written.
bool WritePngFile(const std::string &path, const Bitmap &bmp, std::string *error);

}  // namespace rwsim
