// A QR code drawn on the host and printed as a raster image, for printers
// without a QR command of their own.
#include <algorithm>
#include <vector>

#include "imaging/bit_image.h"
#include "imaging/qr_render.h"
#include "imaging/symbol_reasons.h"
#include "printer/argument_reasons.h"
#include "printer/raster_printing.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

int JX_Pos_PrintQRCodeUseImageCmd(JX_HANDLE handle, const char *text, int version, int size, int level,
                                  int compression) {
  if (text == nullptr) return NullArgument("text");
  return WithHandle(handle, 0, [&](Handle &h) {
    version = std::max(version, ROLLWISE_QR_VERSION_AUTO);
    size = std::max(size, 1);
    const int levelIndex = std::clamp(level, ROLLWISE_POS_QR_LEVEL_L, ROLLWISE_POS_QR_LEVEL_H) - kPrinterQrLevelOffset;
    const int64_t side = int64_t{QrSymbolWidth(text, version, levelIndex)} * size;
    if (side <= 0) {
      SetQrRefusedReason(text, version, levelIndex);
      return 0;
    }
    if (!ImageSizeAllowed(side, side))
      return InvalidArgument("a QR code of %lld dots a side is over the picture limit of %lld dots", static_cast<long long>(side),
                             static_cast<long long>(kMaxImagePixels));
    std::vector<uint8_t> grey(static_cast<size_t>(side * side));
    int drawn = 0;
    if (!RenderQrGrey(text, version, levelIndex, size, grey.data(), static_cast<int64_t>(grey.size()), drawn))
      return InvalidArgument("a QR code of module size %d cannot be drawn (at most 1024)", size);
    // Ordered dither turns 00 into black and FF into white, dot for dot.
    const PixelSource source{grey.data(), static_cast<int64_t>(grey.size()), drawn, drawn, drawn,
                             kPixelGrey8};
    return PrintPixelsAsRaster(h, source, ROLLWISE_BINARIZE_ORDERED_DITHER, compression) ? 1 : 0;
  });
}
