// PNG: the general decoder inflates the whole image data stream into a
// buffer it grows for as long as the stream produces bytes, so a small file
// could claim gigabytes. The stream is inflated here first, in a small
// window, and must come to the filtered rows the header needs without
// running far past them.
#include <zlib.h>

#include <cstring>

#include "imaging/bit_image.h"
#include "base/byte_order.h"
#include "imaging/image_completeness.h"

namespace rw {
namespace {

// Bytes of filtered rows a w x h picture needs: a filter byte and the packed
// samples per row, for each of the seven passes when it is interlaced.
uint64_t FilteredBytes(uint64_t w, uint64_t h, uint64_t bitsPerPixel, bool interlaced) {
  auto rows = [&](uint64_t pw, uint64_t ph) { return pw == 0 ? 0 : ph * (1 + (pw * bitsPerPixel + 7) / 8); };
  if (!interlaced) return rows(w, h);
  static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const auto &p : kPasses) {
    const uint64_t pw = w > uint64_t(p[0]) ? (w - p[0] + p[2] - 1) / p[2] : 0;
    const uint64_t ph = h > uint64_t(p[1]) ? (h - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(pw, ph);
  }
  return total;
}

class Inflater {
 public:
  ~Inflater() {
    if (started_) inflateEnd(&z_);
  }
  bool Start(bool raw) {
    started_ = inflateInit2(&z_, raw ? -15 : 15) == Z_OK;
    return started_;
  }
  bool Started() const { return started_; }
  z_stream &Stream() { return z_; }

 private:
  z_stream z_{};
  bool started_ = false;
};

}  // namespace

bool PngHoldsEveryPixel(std::span<const uint8_t> d) {
  size_t pos = 8;
  uint64_t needed = 0;
  bool rawDeflate = false, seenHeader = false, ended = false;
  Inflater inflater;
  uint8_t window[16384];
  uint64_t produced = 0;
  while (d.size() - pos >= 12) {
    const uint32_t length = Be32(d.data() + pos);
    const uint8_t *type = d.data() + pos + 4;
    if (length > d.size() - pos - 12) return false;
    const uint8_t *body = type + 4;
    if (std::memcmp(type, "CgBI", 4) == 0) rawDeflate = true;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length < 13) return false;
      const uint64_t w = Be32(body), h = Be32(body + 4);
      const unsigned depth = body[8], colourType = body[9], interlace = body[12];
      const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
      if (!ImageSizeAllowed(int64_t(w), int64_t(h)) || depth == 0 || depth > 16) return false;
      needed = FilteredBytes(w, h, uint64_t{channels} * depth, interlace != 0);
      seenHeader = true;
    }
    if (std::memcmp(type, "IDAT", 4) == 0 && !ended) {
      if (!seenHeader) return false;
      if (!inflater.Started() && !inflater.Start(rawDeflate)) return false;
      z_stream &z = inflater.Stream();
      z.next_in = const_cast<uint8_t *>(body);
      z.avail_in = length;
      while (z.avail_in > 0) {
        z.next_out = window;
        z.avail_out = sizeof window;
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += sizeof window - z.avail_out;
        if (produced > 2 * needed + 65536) return false;
        if (rc == Z_STREAM_END) {
          ended = true;
          break;
        }
        // A stream zlib calls corrupt is refused here rather than trusting
        // the decoder to stop at the same place.
        if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
        if (rc == Z_BUF_ERROR) break;  // wants the next chunk
      }
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + size_t{length};
  }
  return seenHeader && produced >= needed;
}

}  // namespace rw
