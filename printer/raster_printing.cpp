// Printing a bit image as raster blocks, for the receipt, page and label
// picture functions.
#include "printer/raster_printing.h"

#include <span>

#include "imaging/raster_blocks.h"
#include "printer/argument_reasons.h"
#include "printer/printer_state.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

namespace rw {

// This check runs before any image work, so an unknown method is refused without converting
// pixels. The reason lists the three accepted values.
bool KnownCompression(int compression) {
  switch (compression) {
    case ROLLWISE_COMPRESSION_NONE:
    case ROLLWISE_COMPRESSION_RUN_LENGTH:
    case ROLLWISE_COMPRESSION_JBIG:
      return true;
  }
  InvalidArgument("compression is %d; it must be 0 (none), 1 (run length) or 2 (JBIG)", compression);
  return false;
}

bool PrintBitImageAsRaster(Handle &h, BitImage &image, int compression) {
  const auto commands = BuildReceiptRasterCommands(image, compression);
  // An empty result means the raster commands cannot encode this image at this compression: the
  // reason is recorded and nothing goes out.
  if (!commands) {
    InvalidArgument("a %dx%d picture (%d bytes a row) is too large for the raster commands of compression %d",
                    image.width, image.height, image.bytesPerRow, compression);
    return false;
  }
  // The whole command sequence is written at once, with the handle's command time-out.
  return WriteCommand(h, *commands);
}

bool PrintPixelsAsRaster(Handle &h, const PixelSource &source, int binarization, int compression) {
  if (!KnownCompression(compression)) return false;
  auto image = PrintableBitImageFromPixels(source, binarization);
  // When the pixels cannot be turned into a bit image, this returns false without sending
  // anything.
  return image && PrintBitImageAsRaster(h, *image, compression);
}

}  // namespace rw
