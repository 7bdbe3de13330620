// Small pictures built in memory for the raster tests: uncompressed BMP
// files of any bit count and row order, and grey ramps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/bit_image.h"

namespace rw::test_images {

// A decoded picture's bytes, for comparing.
inline std::vector<uint8_t> Pixels(const RgbImage &image) {
  return {image.Bytes().begin(), image.Bytes().end()};
}

// A w x h picture of the given bytes (3 per pixel).
inline RgbImage MakeRgb(int w, int h, const std::vector<uint8_t> &bytes) {
  RgbImage image = RgbImage::Uninitialised(w, h);
  std::copy(bytes.begin(), bytes.end(), image.pixels.get());
  return image;
}

struct BmpRecipe {
  int width = 0;
  int height = 0;  // rows of the picture
  bool topDown = false;
  int bitCount = 24;
  std::vector<uint32_t> palette;  // 0xRRGGBB, for 1, 4 and 8 bits
  // pixel(x, y) with y counted from the top: 0xRRGGBB for 24 bits, else a
  // palette index.
  std::vector<uint32_t> pixels;
};

inline void PutLe(std::vector<uint8_t> &out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> MakeBmp(const BmpRecipe &s) {
  const size_t rowBytes = (size_t(s.width) * s.bitCount + 31) / 32 * 4;
  const size_t paletteBytes = s.bitCount <= 8 ? (size_t{1} << s.bitCount) * 4 : 0;
  const size_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLe(out, offset + rowBytes * s.height, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, uint32_t(s.width), 4);
  PutLe(out, uint32_t(s.topDown ? -s.height : s.height), 4);
  PutLe(out, 1, 2);
  PutLe(out, uint32_t(s.bitCount), 2);
  PutLe(out, 0, 4);
  PutLe(out, rowBytes * s.height, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (size_t i = 0; i < paletteBytes / 4; ++i) {
    const uint32_t c = i < s.palette.size() ? s.palette[i] : 0;
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
    out.push_back(uint8_t(c >> 16));
    out.push_back(0);
  }
  for (int stored = 0; stored < s.height; ++stored) {
    const int y = s.topDown ? stored : s.height - 1 - stored;
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < s.width; ++x) {
      const uint32_t v = s.pixels[size_t(y) * s.width + x];
      switch (s.bitCount) {
        case 24:
          row[3 * x] = uint8_t(v);
          row[3 * x + 1] = uint8_t(v >> 8);
          row[3 * x + 2] = uint8_t(v >> 16);
          break;
        case 8: row[x] = uint8_t(v); break;
        case 4: row[x / 2] |= uint8_t(v << (x % 2 == 0 ? 4 : 0)); break;
        case 1: row[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A 24-bit picture of w x h with a colour per pixel given by colour(x, y).
template <class Colour>
std::vector<uint8_t> MakeBmp24(int w, int h, Colour colour, bool topDown = false) {
  BmpRecipe s;
  s.width = w;
  s.height = h;
  s.topDown = topDown;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.pixels.push_back(colour(x, y));
  return MakeBmp(s);
}

inline std::vector<uint8_t> ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace rw::test_images
