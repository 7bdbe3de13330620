#include "imaging/jbig_codec.h"

extern "C" {
#include <jbig85.h>
}

#include <cstring>

#include "imaging/picture_reasons.h"

namespace rw {
namespace {

constexpr size_t kDecoderLineMemory = 4096;

void AppendChunk(unsigned char *start, size_t len, void *file) {
  auto *out = static_cast<std::vector<uint8_t> *>(file);
  out->insert(out->end(), start, start + len);
}

struct DecodeTarget {
  BitImage *image;
  bool keepBits;
  bool overflow = false;
};

int TakeLine(const jbg85_dec_state *, unsigned char *start, size_t len, unsigned long y, void *file) {
  auto *t = static_cast<DecodeTarget *>(file);
  BitImage &image = *t->image;
  if (len != size_t(image.bytesPerRow) || y >= static_cast<unsigned long>(image.height)) {
    t->overflow = true;
    return 1;  // interrupts decoding
  }
  if (t->keepBits) std::memcpy(image.Row(static_cast<int>(y)), start, len);
  return 0;
}

}  // namespace

bool AppendJbigEntity(uint8_t *rows, int bytesPerRow, int width, int height, std::vector<uint8_t> &out) {
  if (rows == nullptr || width <= 0 || height <= 0 || bytesPerRow <= 0) return false;
  if (int64_t{width} > int64_t{bytesPerRow} * 8) return false;
  jbg85_enc_state s;
  jbg85_enc_init(&s, static_cast<unsigned long>(width), static_cast<unsigned long>(height), AppendChunk, &out);
  // Keep the library's stripe height and template window; turn off typical
  // prediction and variable length, which the printers do not expect.
  jbg85_enc_options(&s, 0, 0, -1);
  // Rows above the picture are white; the encoder only looks at them once
  // it has real rows there, but give it something valid all the same.
  const std::vector<uint8_t> white(static_cast<size_t>(bytesPerRow), 0);
  uint8_t *blank = const_cast<uint8_t *>(white.data());
  for (int y = 0; y < height; ++y) {
    uint8_t *line = rows + size_t(y) * size_t(bytesPerRow);
    uint8_t *prev = y >= 1 ? line - bytesPerRow : blank;
    uint8_t *prevprev = y >= 2 ? line - 2 * size_t(bytesPerRow) : blank;
    jbg85_enc_lineout(&s, line, prev, prevprev);
  }
  return true;
}

std::optional<std::vector<uint8_t>> CompressBitImageToJbig(BitImage &image) {
  std::vector<uint8_t> out;
  out.reserve(size_t(image.bytesPerRow) * size_t(image.height) / 8 + 64);
  if (!AppendJbigEntity(image.bits.data(), image.bytesPerRow, image.width, image.height, out)) return std::nullopt;
  return out;
}

std::optional<BitImage> DecodeJbig(std::span<const uint8_t> data, bool keepBits) {
  if (data.size() < 20) return PictureRefused("the JBIG data is %zu bytes; its header alone is 20", data.size());
  std::vector<uint8_t> lineMemory(kDecoderLineMemory);
  BitImage image;
  DecodeTarget target{&image, keepBits};
  jbg85_dec_state s;
  jbg85_dec_init(&s, lineMemory.data(), lineMemory.size(), TakeLine, &target);

  // The header alone first, so that the claimed size is checked before any
  // row is decoded or any picture memory is set aside.
  auto *bytes = const_cast<unsigned char *>(data.data());
  size_t used = 0;
  int rc = jbg85_dec_in(&s, bytes, 20, &used);
  if (rc != JBG_EAGAIN || used != 20 || !jbg85_dec_validwidth(&s))
    return PictureRefused("the JBIG header is refused: %s", rc == JBG_EAGAIN ? "no valid width" : jbg85_strerror(rc));
  const unsigned long width = jbg85_dec_getwidth(&s), height = jbg85_dec_getheight(&s);
  // Rows cost the decoder time of their own, however narrow, so the limit
  // counts every row in whole bytes: a 1-dot picture may not claim 2^25 rows.
  const uint64_t paddedWidth = (uint64_t{width} + 7) / 8 * 8;
  if (width == 0 || height == 0 || width > static_cast<unsigned long>(kMaxImagePixels) ||
      height > static_cast<unsigned long>(kMaxImagePixels) || !ImageSizeAllowed(int64_t(paddedWidth), int64_t(height))) {
    return PictureSizeRefused("the JBIG picture", int64_t(width), int64_t(height));
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bytesPerRow = static_cast<int>((width + 7) / 8);
  if (keepBits) image.bits.assign(size_t(image.bytesPerRow) * size_t(image.height), 0);

  rc = JBG_EAGAIN;
  if (data.size() > 20) rc = jbg85_dec_in(&s, bytes + 20, data.size() - 20, &used);
  jbg85_dec_end(&s);
  if (rc != JBG_EOK || target.overflow)
    return PictureRefused("the JBIG data is refused: %s",
                          target.overflow ? "it holds more rows than its header declares"
                          : rc == JBG_EAGAIN ? "it ends before its last row"
                                             : jbg85_strerror(rc));

  // A height announced later in the data may only shorten the picture.
  const unsigned long finalHeight = jbg85_dec_getheight(&s);
  if (finalHeight == 0 || finalHeight > height)
    return PictureRefused("the JBIG data changes its height from %lu to %lu; it may only shorten it", height,
                          finalHeight);
  image.height = static_cast<int>(finalHeight);
  if (keepBits) image.bits.resize(size_t(image.bytesPerRow) * size_t(image.height));
  return image;
}

}  // namespace rw
