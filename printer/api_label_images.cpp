// Label pictures: the bit image as it is (ROLLWISE_COMPRESSION_NONE) or
// coded as one JBIG image (ROLLWISE_COMPRESSION_JBIG), always whole bytes
// per row.
#include <span>

#include "imaging/jbig_codec.h"
#include "imaging/raster_pipeline.h"
#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// Any other value is reported through InvalidArgument and gives false, so callers return 0 before
// any picture is decoded.
bool KnownLabelCompression(int compression) {
  if (compression == ROLLWISE_COMPRESSION_NONE || compression == ROLLWISE_COMPRESSION_JBIG) return true;
  InvalidArgument("compression is %d; labels take 0 (none) or 2 (JBIG)", compression);
  return false;
}

// Sends one picture command: 1A 21 01 with the raw rows, or 1A 21 FF with a 32-bit length and the
// JBIG data. An empty optional gives 0 with nothing sent.
int DrawLabelImage(JX_HANDLE handle, int x, int y, std::optional<BitImage> image, int compression) {
  if (!image) return 0;
  // The printer takes whole bytes per row: the width it is told is rounded up.
  const int w = image->bytesPerRow * 8, h = image->height;
  // The width checked is the rounded one. For example, 13 bytes per row is announced as 104 dots.
  // Both sides travel as 16-bit fields, hence the 65535 limit.
  if (w > 0xFFFF || h > 0xFFFF) return InvalidArgument("the picture is %dx%d dots; a label picture has at most 65535 a side", w, h);
  if (compression == ROLLWISE_COMPRESSION_NONE) {
    // The 13-byte header is three command bytes, four 16-bit numbers and two zero bytes. The check
    // keeps header plus rows within kMaxCommandLength.
    const size_t bytes = static_cast<size_t>(image->bytesPerRow) * static_cast<size_t>(h);
    if (bytes > kMaxCommandLength - 13) return CommandTooLong("the picture", bytes, kMaxCommandLength - 13);
    CommandBytes cmd(13 + bytes);
    cmd.Put({0x1A, 0x21, 0x01}).U16LE(x).U16LE(y).U16LE(w).U16LE(h).Put({0x00, 0x00});
    cmd.Data(image->bits.data(), bytes);
    return SendCommand(handle, cmd.View());
  }
  // The coder is given the rounded width so the JBIG rows match the announced width. Only this
  // function's own copy of the image changes.
  image->width = w;
  auto jbig = CompressBitImageToJbig(*image);
  if (!jbig) return InvalidArgument("the picture could not be coded as JBIG");
  // Here the header is 15 bytes: the two zero bytes of the raw form are replaced by a four-byte
  // length.
  if (jbig->size() > kMaxCommandLength - 15) return CommandTooLong("the JBIG picture", jbig->size(), kMaxCommandLength - 15);
  const auto length = static_cast<uint32_t>(jbig->size());
  CommandBytes cmd(15 + jbig->size());
  cmd.Put({0x1A, 0x21, 0xFF}).U16LE(x).U16LE(y).U16LE(w).U16LE(h).U32LE(length);
  cmd.Data(jbig->data(), jbig->size());
  return SendCommand(handle, cmd.View());
}

}  // namespace

int JX_Label_DrawImageFromData(JX_HANDLE handle, int x, int y, int width, int height, const uint8_t *data,
                               int data_size, int binarization, int compression) {
  return Guarded(0, [&] {
    if (data == nullptr) return NullArgument("data");
    if (data_size <= 0) return InvalidArgument("data_size is %d; it must be at least 1", data_size);
    // Compression is checked before decoding, so an unsupported value costs no image work.
    if (!KnownLabelCompression(compression)) return 0;
    // The size_t conversion is only reached after data_size has been checked to be at least 1.
    auto image =
        PrintableBitImageFromEncodedImage(std::span(data, size_t(data_size)), width, height, binarization);
    return DrawLabelImage(handle, x, y, std::move(image), compression);
  });
}

int JX_Label_DrawImageFromFile(JX_HANDLE handle, int x, int y, int width, int height, const char *path,
                               int binarization, int compression) {
  return Guarded(0, [&] {
    if (path == nullptr) return NullArgument("path");
    if (!KnownLabelCompression(compression)) return 0;
    return DrawLabelImage(handle, x, y, PrintableBitImageFromImageFile(path, width, height, binarization),
                          compression);
  });
}

int JX_Label_DrawImageFromPixels(JX_HANDLE handle, int x, int y, const uint8_t *pixels, int pixels_size, int width,
                                 int height, int stride, int format, int binarization, int compression) {
  return Guarded(0, [&] {
    // Only the compression is checked here; the pixel arguments go to PrintableBitImageFromPixels
    // as given.
    if (!KnownLabelCompression(compression)) return 0;
    const PixelSource source{pixels, pixels_size, width, height, stride, format};
    return DrawLabelImage(handle, x, y, PrintableBitImageFromPixels(source, binarization), compression);
  });
}
