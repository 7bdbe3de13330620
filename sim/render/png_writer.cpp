#include "sim/render/png_writer.h"

#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rwsim {
namespace {

void PutBE32(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t> &out, const char type[4], const uint8_t *data, size_t n) {
  PutBE32(out, uint32_t(n));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  uLong crc = crc32(0, out.data() + start, uInt(4 + n));
  PutBE32(out, uint32_t(crc));
}

// Eight dots (one byte each, any non-zero byte black) to one PNG byte,
// leftmost dot in the top bit, a set bit white.
uint8_t PackEight(const uint8_t *dots) {
  uint64_t x;
  std::memcpy(&x, dots, 8);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  // Each byte down to its low bit (1 when the dot is black) ...
  x |= x >> 4;
  x |= x >> 2;
  x |= x >> 1;
  x &= UINT64_C(0x0101010101010101);
  // ... and the eight low bits gathered in the top byte, first dot highest;
  // no two partial products share a bit, so nothing carries into it.
  return uint8_t(~((x * UINT64_C(0x8040201008040201)) >> 56));
}

}  // namespace

RWSIM_DOT_LOOP std::vector<uint8_t> EncodePng(const Bitmap &bmp) {
  const int width = bmp.Width() > 0 ? bmp.Width() : 1;
  const int height = bmp.Height() > 0 && bmp.Width() > 0 ? bmp.Height() : 1;
  const size_t rowBytes = (size_t(width) + 7) / 8;

  // Filter byte 0 (none) before each row; a set bit is a white dot.
  std::vector<uint8_t> raw((rowBytes + 1) * height, 0xFF);
  const size_t wholeBytes = size_t(bmp.Width()) / 8;
  for (int y = 0; y < height; ++y) {
    uint8_t *row = raw.data() + (rowBytes + 1) * y;
    *row++ = 0;
    if (y >= bmp.Height() || bmp.Width() == 0) continue;
    const uint8_t *dots = bmp.Row(y);
    for (size_t i = 0; i < wholeBytes; ++i) row[i] = PackEight(dots + 8 * i);
    for (int x = int(wholeBytes * 8); x < bmp.Width(); ++x)
      if (dots[x]) row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
  }

  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, uint32_t(width));
  PutBE32(header, uint32_t(height));
  header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit, greyscale, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header.data(), header.size());
  PutChunk(png, "IDAT", packed.data(), packed.size());
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

bool WritePngFile(const std::string &path, const Bitmap &bmp, std::string *error) {
  const std::vector<uint8_t> png = EncodePng(bmp);
  if (png.empty()) {
    if (error) *error = "compression failed";
    return false;
  }
  const std::string temporary = path + ".part";
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(temporary.c_str(), "wb"), &std::fclose);
  if (!file) {
    if (error) *error = temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace rwsim
