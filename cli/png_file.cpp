#include "cli/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/failure.h"

namespace rwcli {

void WritePng(const std::string &path, const std::vector<bool> &black, int width, int height) {
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw Failure(kExitInput, "cannot write " + path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  struct Cleanup {
    png_structp *png;
    png_infop *info;
    ~Cleanup() { png_destroy_write_struct(png, info); }
  } cleanup{&png, &info};
  if (!png || !info) throw Failure(kExitFailure, "no memory for the picture");
  std::vector<png_byte> row(size_t(width + 7) / 8);
  if (setjmp(png_jmpbuf(png))) throw Failure(kExitFailure, "cannot write " + path);
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), png_byte(0));
    for (int x = 0; x < width; ++x)
      if (!black[size_t(y) * size_t(width) + size_t(x)]) row[size_t(x) / 8] |= png_byte(0x80 >> (x % 8));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  if (std::fflush(file.get()) != 0) throw Failure(kExitFailure, "cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace rwcli
