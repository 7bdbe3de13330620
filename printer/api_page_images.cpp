// Page-mode pictures: converted first, then placed with their final size
// and stored and printed as page graphics in one write.
#include <span>

#include "imaging/raster_blocks.h"
#include "imaging/raster_pipeline.h"
#include "printer/argument_reasons.h"
#include "printer/page_placement.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// The picture's last row is the reference for its y.
int DrawPageImage(JX_HANDLE handle, int x, int y, std::optional<BitImage> image) {
  // A conversion that produced no picture gives 0 with nothing sent.
  if (!image) return 0;
  // The graphics command is built before the handle is touched, so an oversized picture is refused
  // before any position is sent.
  auto graphics = BuildPageGraphicsPair(*image);
  if (!graphics)
    return InvalidArgument("a %dx%d picture is too large for the page-mode graphics command (65535 dots a side)",
                           image->width, image->height);
  PagePoint p{x, y};
  // When WithHandle cannot reach the handle it yields false, and the function returns 0 before
  // sending anything.
  if (!WithHandle(handle, false, [&](Handle &h) {
        // Example of the y adjustment: a placed top row of 100 and a height of 50 give 149, capped
        // at INT32_MAX. A negative y from PlaceOnPage is left as it is.
        p = PlaceOnPage(PrinterOf(h).layout, x, y, image->width, image->height);
        if (p.y >= 0) p.y = static_cast<int>(std::min<int64_t>(int64_t{p.y} + image->height - 1, INT32_MAX));
        return true;
      }))
    return 0;
  // The results of both position calls are not checked; only the graphics write decides the return
  // value.
  JX_Pos_SetHorizontalAbsolutePrintPosition(handle, p.x);
  JX_Pos_SetVerticalAbsolutePrintPosition(handle, p.y);
  return WithHandle(handle, 0, [&](Handle &h) { return WriteCommand(h, *graphics) ? 1 : 0; });
}

}  // namespace

int JX_Page_DrawRasterImageFromData(JX_HANDLE handle, int x, int y, int width, int height, const uint8_t *data,
                                    int data_size, int binarization) {
  return Guarded(0, [&] {
    if (data == nullptr) return NullArgument("data");
    if (data_size <= 0) return InvalidArgument("data_size is %d; it must be at least 1", data_size);
    return DrawPageImage(handle, x, y,
                         PrintableBitImageFromEncodedImage(std::span(data, size_t(data_size)), width, height,
                                                           binarization));
  });
}

int JX_Page_DrawRasterImageFromFile(JX_HANDLE handle, int x, int y, int width, int height, const char *path,
                                    int binarization) {
  return Guarded(0, [&] {
    if (path == nullptr) return NullArgument("path");
    return DrawPageImage(handle, x, y, PrintableBitImageFromImageFile(path, width, height, binarization));
  });
}

int JX_Page_DrawRasterImageFromPixels(JX_HANDLE handle, int x, int y, const uint8_t *pixels, int pixels_size,
                                      int width, int height, int stride, int format, int binarization) {
  return Guarded(0, [&] {
    // Both sides are checked here, before the pixel source is built.
    if (width <= 0 || height <= 0)
      return InvalidArgument("the picture is %dx%d pixels; each side must be at least 1", width, height);
    const PixelSource source{pixels, pixels_size, width, height, stride, format};
    return DrawPageImage(handle, x, y, PrintableBitImageFromPixels(source, binarization));
  });
}
