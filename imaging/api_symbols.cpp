// Software barcodes and QR codes: pure helpers without a handle.
#include "imaging/barcode.h"
#include "imaging/qr_render.h"
#include "rollwise.h"
#include "base/guarded.h"

int JX_Barcode_GetBarcodeWidth(int symbology, int unit_width, const char *text) {
  return rw::Guarded(0, [&] { return rw::BarcodeWidth(symbology, unit_width, text); });
}

int JX_Barcode_GetBarcodeRGBAData(int symbology, int unit_width, int height, uint32_t background,
                                  uint32_t foreground, const char *text, uint32_t *pixels, int pixels_size,
                                  int *width, int *height_out) {
  return rw::Guarded(0, [&] {
    rw::BarcodePicture picture;
    if (!rw::RenderBarcode(symbology, unit_width, height, background, foreground, text, pixels, pixels_size,
                           picture))
      return 0;
    if (width) *width = picture.width;
    if (height_out) *height_out = picture.height;
    return 1;
  });
}

int JX_Qrcode_GetQrcodeWidth(const char *text, int version, int level) {
  return rw::Guarded(0, [&] { return rw::QrSymbolWidth(text, version, level); });
}

int JX_Qrcode_GetQrcodeRGBAData(const char *text, int version, int level, uint32_t light, uint32_t dark,
                                uint32_t *pixels, int pixels_size, int *width, int *height) {
  return rw::Guarded(0, [&] {
    int modules = 0;
    if (!rw::RenderQrPixels(text, version, level, light, dark, pixels, pixels_size, modules)) return 0;
    if (width) *width = modules;
    if (height) *height = modules;
    return 1;
  });
}
