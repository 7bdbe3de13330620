// JX_Pos_PrintRasterImageFromData / FromFile / FromPixels: a picture from the
// caller, made a bit image and sent as raster blocks.
#include <span>

#include "imaging/raster_blocks.h"
#include "printer/argument_reasons.h"
#include "printer/printer_state.h"
#include "printer/raster_printing.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

// The handle is looked up before the arguments are checked. An unknown compression is refused
// before any decoding starts. The data_size bytes are decoded as an encoded picture, sized by
// width and height, and made one bit per dot with the chosen binarization. An empty result from
// that step means the call returns 0 without sending anything.
int JX_Pos_PrintRasterImageFromData(JX_HANDLE handle, int width, int height, const uint8_t *data, int data_size,
                                    int binarization, int compression) {
  return WithHandle(handle, 0, [&](Handle &h) {
    if (data == nullptr) return NullArgument("data");
    if (data_size <= 0) return InvalidArgument("data_size is %d; it must be at least 1", data_size);
    if (!KnownCompression(compression)) return 0;
    auto image = PrintableBitImageFromEncodedImage(std::span(data, size_t(data_size)), width, height, binarization);
    return image && PrintBitImageAsRaster(h, *image, compression) ? 1 : 0;
  });
}

// Same path as the data variant, except that the picture is read from a file. Compression is again
// judged before the file is read.
int JX_Pos_PrintRasterImageFromFile(JX_HANDLE handle, int width, int height, const char *path, int binarization,
                                    int compression) {
  return WithHandle(handle, 0, [&](Handle &h) {
    if (!KnownCompression(compression)) return 0;
    auto image = PrintableBitImageFromImageFile(path, width, height, binarization);
    return image && PrintBitImageAsRaster(h, *image, compression) ? 1 : 0;
  });
}

int JX_Pos_PrintRasterImageFromPixels(JX_HANDLE handle, const uint8_t *pixels, int pixels_size, int width,
                                      int height, int stride, int format, int binarization, int compression) {
  return WithHandle(handle, 0, [&](Handle &h) {
    // The pixel buffer, its size, dimensions, stride and format go as given into one PixelSource
    // for PrintPixelsAsRaster. The host-drawn QR printer uses that same path for its 8-bit grey
    // pictures.
    const PixelSource source{pixels, pixels_size, width, height, stride, format};
    return PrintPixelsAsRaster(h, source, binarization, compression) ? 1 : 0;
  });
}
