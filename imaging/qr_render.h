// QR codes drawn on the host. libqrencode makes the symbol (data encoding,
// error correction, mask); this unit chooses how it is called and turns the
// module matrix into pictures. No quiet zone is drawn anywhere here.
//
// Arguments shared by every function:
//   text     NUL-terminated bytes, encoded as they are (no conversion)
//   version  0-40: smallest symbol version, 0 = the smallest that fits; the
//            library raises a version that is too small for the data
//   level    error correction ROLLWISE_QRCODE_LEVEL_L to _H
// A null or empty text, a version or level out of range, or data that fits
// no symbol gives width 0 or failure.
#pragma once

#include <cstdint>

#include "rollwise.h"

namespace rw {

inline constexpr int kMaxQrVersion = 40;

inline bool KnownQrLevel(int level) { return level >= ROLLWISE_QRCODE_LEVEL_L && level <= ROLLWISE_QRCODE_LEVEL_H; }

// The printer's QR commands count the same levels from ROLLWISE_POS_QR_LEVEL_L.
inline constexpr int kPrinterQrLevelOffset = ROLLWISE_POS_QR_LEVEL_L - ROLLWISE_QRCODE_LEVEL_L;
static_assert(ROLLWISE_POS_QR_LEVEL_H - kPrinterQrLevelOffset == ROLLWISE_QRCODE_LEVEL_H);

// The symbols below hold all of `text` in one 8-bit segment. Asking for a
// symbol's width and then for its pixels (or grey picture) with the same
// arguments costs one encoding.

// Width in modules of the symbol (21 for version 1, 4 more per version), or
// 0.
int QrSymbolWidth(const char *text, int version, int level);

// One 32-bit pixel per module, row-major: `dark` for dark modules, `light`
// otherwise. Fails, writing nothing, when pixels is null or pixels_size
// (bytes) is below 4 x width x width. `width` receives the module width.
bool RenderQrPixels(const char *text, int version, int level, uint32_t light, uint32_t dark, uint32_t *pixels,
                    int64_t pixels_size, int &width);

// The grey picture that receipt printing rasterises: a square of side
// W = modules x module_size bytes, one byte per pixel, 0x00 dark and 0xFF
// light, each module a module_size x module_size square, rows top first.
// Fails, writing nothing, when module_size is below 1, `out` is null or
// out_size is below W x W. `side` receives W (the width and the height).
bool RenderQrGrey(const char *text, int version, int level, int module_size, uint8_t *out, int64_t out_size,
                  int &side);

// Page mode: width in modules of the symbol the printer will draw, from
// libqrencode's general string encoder (8-bit hint, case-sensitive), which
// may split the text into numeric, alphanumeric and byte segments and so
// give a smaller symbol than QrSymbolWidth; 0 when there is none.
int PageModeQrWidth(const char *text, int version, int level);

}  // namespace rw
