/*
 * Writes a grid of black-or-white dots as an 8-bit greyscale PNG, one byte per dot row by row,
 * with black as 0 and white as 255.
 */
#include "cli/png_file.h"

#include <stb/stb_image_write.h>

#include "cli/failure.h"

namespace rwcli {

void WritePng(const std::string &path, const std::vector<bool> &black, int width, int height) {
  std::vector<unsigned char> grey(black.size());
  for (size_t i = 0; i < black.size(); ++i) grey[i] = black[i] ? 0 : 255;
  if (!stbi_write_png(path.c_str(), width, height, 1, grey.data(), width))
    throw Failure(kExitInput, "cannot write the picture " + path);
}

}  // namespace rwcli
