// Software barcodes and QR codes: pure helpers without a handle.
#include "base/guarded.h"
#include "imaging/barcode.h"
#include "imaging/qr_render.h"
#include "imaging/symbol_reasons.h"
#include "rollwise.h"

// Reports the width in dots that GetBarcodeRGBAData would draw, or 0 with a recorded reason.
// BarcodeWidth keeps the last encoding on this thread, so asking for the width and then the pixels
// with the same arguments encodes once.
int JX_Barcode_GetBarcodeWidth(int symbology, int unit_width, const char *text) {
  return rw::Guarded(0, [&] {
    const int width = rw::BarcodeWidth(symbology, unit_width, text);
    if (width == 0) rw::SetBarcodeRefusedReason(symbology, unit_width, text);
    return width;
  });
}

int JX_Barcode_GetBarcodeRGBAData(int symbology, int unit_width, int height, uint32_t background,
                                  uint32_t foreground, const char *text, uint32_t *pixels, int pixels_size,
                                  int *width, int *height_out) {
  return rw::Guarded(0, [&] {
    rw::BarcodePicture picture;
    if (!rw::RenderBarcode(symbology, unit_width, height, background, foreground, text, pixels, pixels_size,
                           picture)) {
      // The renderer gives no reason: the width tells a refused text from
      // a bad height or buffer.
      const int w = rw::BarcodeWidth(symbology, unit_width, text);
      // RenderBarcode gives no reason for failing, so one is worked out here in order. A width of
      // 0 means the text was refused. Otherwise a height below 1 is blamed. Otherwise the buffer
      // is: for example, w = 95 and height = 50 need 4 * 95 * 50 = 19000 bytes. The product is
      // taken in 64 bits so it cannot overflow int.
      if (w == 0)
        rw::SetBarcodeRefusedReason(symbology, unit_width, text);
      else if (height < 1)
        rw::SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "height is %d; it must be at least 1", height);
      else
        rw::SetPixelBufferReason(pixels, pixels_size, int64_t{4} * w * height);
      return 0;
    }
    // Both size outputs are optional and are written only on success.
    if (width) *width = picture.width;
    if (height_out) *height_out = picture.height;
    return 1;
  });
}

int JX_Qrcode_GetQrcodeWidth(const char *text, int version, int level) {
  return rw::Guarded(0, [&] {
    const int width = rw::QrSymbolWidth(text, version, level);
    if (width == 0) rw::SetQrRefusedReason(text, version, level);
    return width;
  });
}

int JX_Qrcode_GetQrcodeRGBAData(const char *text, int version, int level, uint32_t light, uint32_t dark,
                                uint32_t *pixels, int pixels_size, int *width, int *height) {
  return rw::Guarded(0, [&] {
    int modules = 0;
    // The QR picture is square, so a short buffer is judged against w * w pixels of 4 bytes each.
    if (!rw::RenderQrPixels(text, version, level, light, dark, pixels, pixels_size, modules)) {
      const int w = rw::QrSymbolWidth(text, version, level);
      if (w == 0)
        rw::SetQrRefusedReason(text, version, level);
      else
        rw::SetPixelBufferReason(pixels, pixels_size, int64_t{4} * w * w);
      return 0;
    }
    // modules is reported as both sides because the symbol is square.
    if (width) *width = modules;
    if (height) *height = modules;
    return 1;
  });
}
