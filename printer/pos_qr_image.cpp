// A QR code drawn on the host and printed as a raster image, for printers
// without a QR command of their own.
#include <algorithm>
#include <vector>

#include "imaging/bit_image.h"
#include "imaging/qr_render.h"
#include "printer/raster_printing.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

int JX_Pos_PrintQRCodeUseImageCmd(JX_HANDLE handle, const char *text, int version, int size, int level,
                                  int compression) {
  if (text == nullptr) return 0;
  return WithHandle(handle, 0, [&](Handle &h) {
    version = std::max(version, 0);
    size = std::max(size, 1);
    const int levelIndex = std::clamp(level, 1, 4) - 1;
    const int64_t side = int64_t{QrSymbolWidth(text, version, levelIndex)} * size;
    if (side <= 0 || !ImageSizeAllowed(side, side)) return 0;
    std::vector<uint8_t> grey(static_cast<size_t>(side * side));
    int drawn = 0;
    if (!RenderQrGrey(text, version, levelIndex, size, grey.data(), static_cast<int64_t>(grey.size()), drawn))
      return 0;
    // Ordered dither turns 00 into black and FF into white, dot for dot.
    const PixelSource source{grey.data(), static_cast<int64_t>(grey.size()), drawn, drawn, drawn,
                             kPixelGrey8};
    return PrintPixelsAsRaster(h, source, 0, compression) ? 1 : 0;
  });
}
