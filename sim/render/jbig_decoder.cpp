/*
 * Decodes a JBIG (T.85) stream into a packed 1-bit image with JBIG-KIT's jbg85 decoder. DecodeJbig
 * reads width and rows from the header, checks them against the caller's limits, and only then
 * allocates the image. It feeds the whole buffer to the decoder, which hands each finished row to
 * TakeLine; TakeLine copies the row into the image through a Sink and counts it. The image is
 * returned only when the decoder ends cleanly and the count matches the declared rows.
 */
#include "sim/render/jbig_decoder.h"

extern "C" {
#include <jbig85.h>
}

#include <cstring>
#include "base/byte_order.h"

namespace rwsim {
namespace {

// Reaches the callback as its opaque pointer. lines counts only the rows that were copied.
struct Sink {
  PackedImage *image;
  unsigned long lines = 0;
};

int TakeLine(const jbg85_dec_state *, unsigned char *start, size_t len, unsigned long y, void *file) {
  auto *sink = static_cast<Sink *>(file);
  PackedImage &image = *sink->image;
  // A row beyond the declared height, or shorter than bytesPerRow, is dropped uncounted, so the
  // final count falls short. Returning 0 lets decoding go on.
  if (y < unsigned(image.rows) && len >= size_t(image.bytesPerRow)) {
    std::memcpy(image.bits.data() + y * size_t(image.bytesPerRow), start, size_t(image.bytesPerRow));
    ++sink->lines;
  }
  return 0;
}

}  // namespace

std::optional<PackedImage> DecodeJbig(const uint8_t *data, size_t n, int maxWidth, int maxRows,
                                      std::string *error) {
  auto fail = [&](std::string why) -> std::optional<PackedImage> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (n < 20) return fail("JBIG data shorter than its 20-byte header");
  const uint32_t width = rw::Be32(data + 4), rows = rw::Be32(data + 8);
  if (width == 0 || rows == 0) return fail("JBIG image without dots");
  if (width > uint32_t(maxWidth) || rows > uint32_t(maxRows))
    return fail("JBIG image of " + std::to_string(width) + " x " + std::to_string(rows) +
                " dots is over the limit");

  PackedImage image;
  image.width = int(width);
  image.rows = int(rows);
  // Rows are rounded up to whole bytes: 576 dots take 72 bytes, 577 take 73.
  image.bytesPerRow = int((width + 7) / 8);
  image.bits.assign(size_t(image.bytesPerRow) * rows, 0);
  // Working memory handed to the decoder: three rows' worth.
  std::vector<uint8_t> lines(size_t(image.bytesPerRow) * 3);

  Sink sink{&image};
  jbg85_dec_state state;
  jbg85_dec_init(&state, lines.data(), lines.size(), &TakeLine, &sink);
  size_t used = 0;
  int result = jbg85_dec_in(&state, const_cast<uint8_t *>(data), n, &used);
  // JBG_EAGAIN means the decoder wants more input; jbg85_dec_end tells it none will come.
  if (result == JBG_EAGAIN) result = jbg85_dec_end(&state);
  // A clean end with fewer rows than declared is reported as "image incomplete".
  if (result != JBG_EOK || sink.lines != rows)
    return fail(std::string("JBIG data does not decode: ") +
                (result == JBG_EOK || result == JBG_EAGAIN ? "image incomplete" : jbg85_strerror(result)));
  return image;
}

}  // namespace rwsim
