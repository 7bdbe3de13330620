// QR symbols from libqrencode, drawn as 32-bit or grey pixels.
#include "imaging/qr_render.h"

#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "imaging/last_result.h"

namespace rw {
namespace {

// The public levels are libqrencode's, so a level passes through as it is.
static_assert(ROLLWISE_QRCODE_LEVEL_L == QR_ECLEVEL_L && ROLLWISE_QRCODE_LEVEL_M == QR_ECLEVEL_M &&
              ROLLWISE_QRCODE_LEVEL_Q == QR_ECLEVEL_Q && ROLLWISE_QRCODE_LEVEL_H == QR_ECLEVEL_H);

// Longest texts that can fit version 40: 2953 bytes in 8-bit mode, 7089
// digits when the general encoder picks numeric mode. Longer texts are
// refused before the library reads them whole.
constexpr size_t kMax8BitBytes = 2953;
constexpr size_t kMaxSegmentedChars = 7089;
// Widest module: keeps the grey picture's side well inside an int.
constexpr int kMaxModuleSize = 1024;

struct QrSymbolDeleter {
  void operator()(QRcode *symbol) const { QRcode_free(symbol); }
};
using QrSymbol = std::unique_ptr<QRcode, QrSymbolDeleter>;

bool ArgumentsValid(const char *text, size_t max_length, int version, int level) {
  if (!text || version < ROLLWISE_QR_VERSION_AUTO || version > kMaxQrVersion || !KnownQrLevel(level)) return false;
  size_t length = strnlen(text, max_length + 1);
  return length > 0 && length <= max_length;
}

// A symbol's modules as the library gives them: row-major, bit 0 set for a
// dark module.
struct QrModules {
  int width = 0;
  std::vector<uint8_t> modules;

  bool Dark(int x, int y) const { return modules[size_t(y) * size_t(width) + size_t(x)] & 1; }
};

// The symbol with all of `text` in one 8-bit segment, null when there is
// none. A width and then the pixels of the same symbol cost one encoding:
// the last one on this thread is kept with its arguments (see
// last_result.h). The pointer is good until the next call on this thread.
const QrModules *Symbol(const char *text, int version, int level) {
  if (!ArgumentsValid(text, kMax8BitBytes, version, level)) return nullptr;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(text), strlen(text));
  const int numbers[] = {version, level};
  thread_local LastResult<QrModules> last;
  if (const QrModules *kept = last.Find(numbers, bytes)) return kept;
  QrSymbol symbol(QRcode_encodeString8bit(text, version, static_cast<QRecLevel>(level)));
  if (!symbol || symbol->width <= 0 || !symbol->data) return nullptr;
  const size_t count = size_t(symbol->width) * size_t(symbol->width);
  return &last.Keep(numbers, bytes, QrModules{symbol->width, {symbol->data, symbol->data + count}});
}

}  // namespace

int QrSymbolWidth(const char *text, int version, int level) {
  const QrModules *symbol = Symbol(text, version, level);
  return symbol ? symbol->width : 0;
}

bool RenderQrPixels(const char *text, int version, int level, uint32_t light, uint32_t dark, uint32_t *pixels,
                    int64_t pixels_size, int &width) {
  const QrModules *symbol = Symbol(text, version, level);
  if (!symbol || !pixels) return false;
  const int w = symbol->width;
  if (pixels_size < int64_t{4} * w * w) return false;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = symbol->Dark(x, y) ? dark : light;
  width = w;
  return true;
}

bool RenderQrGrey(const char *text, int version, int level, int module_size, uint8_t *out, int64_t out_size,
                  int &side) {
  if (module_size < 1 || module_size > kMaxModuleSize || !out) return false;
  const QrModules *symbol = Symbol(text, version, level);
  if (!symbol) return false;
  const int w = symbol->width;
  const int s = module_size;
  const int64_t picture_side = int64_t{w} * s;
  if (out_size < picture_side * picture_side) return false;
  for (int y = 0; y < w; ++y) {
    uint8_t *line = out + size_t(y) * s * picture_side;
    for (int x = 0; x < w; ++x) std::memset(line + size_t(x) * s, symbol->Dark(x, y) ? 0x00 : 0xFF, size_t(s));
    // The other pixel rows of this module row repeat the first.
    for (int r = 1; r < s; ++r) std::memcpy(line + size_t(r) * picture_side, line, size_t(picture_side));
  }
  side = static_cast<int>(picture_side);
  return true;
}

int PageModeQrWidth(const char *text, int version, int level) {
  if (!ArgumentsValid(text, kMaxSegmentedChars, version, level)) return 0;
  QrSymbol symbol(QRcode_encodeString(text, version, static_cast<QRecLevel>(level), QR_MODE_8, 1));
  return symbol ? symbol->width : 0;
}

}  // namespace rw
