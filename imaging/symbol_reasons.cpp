/*
 * Records why a software barcode, a QR code or a caller's pixel buffer was refused, as an
 * invalid-argument error. It rechecks the arguments in a fixed order, and the first check that
 * fails gives the message. For text that is a null, empty or over-long text, then the symbology,
 * version or level. When all of these pass, a general message saying that the text cannot be coded
 * or does not fit is recorded.
 */
#include "imaging/symbol_reasons.h"

#include <cstring>

#include "base/last_error.h"
#include "imaging/barcode.h"
#include "imaging/barcode_row.h"
#include "imaging/qr_render.h"
#include "rollwise.h"

namespace rw {
namespace {

// The most bytes a QR code can hold.
constexpr size_t kMaxQrTextBytes = 2953;  // 8-bit mode, version 40, level L

// The common refusals of a symbol's text: true when one was recorded.
bool TextRefused(const char *text, size_t limit) {
  if (text == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "text is null");
    return true;
  }
  // At most limit + 1 bytes are read, enough to tell an over-long text without scanning all of it.
  const size_t length = strnlen(text, limit + 1);
  if (length == 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "text is empty");
    return true;
  }
  if (length > limit) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "text is longer than the limit of %zu bytes", limit);
    return true;
  }
  return false;
}

}  // namespace

void SetBarcodeRefusedReason(int symbology, int unitWidth, const char *text) {
  if (TextRefused(text, kMaxBarcodeTextBytes)) return;
  if (!IsSupportedSymbology(symbology)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "symbology %d is not supported", symbology);
    return;
  }
  // Reached only with acceptable text and symbology. %.40s quotes at most 40 characters. The unit
  // width shows its low 8 bits, the part that counts.
  SetLastError(ROLLWISE_E_INVALID_ARGUMENT,
               "symbology %d cannot code the text \"%.40s\" (a character, its length or its check digit), or its "
               "bars at unit width %d are wider than %d dots",
               symbology, text, unitWidth & 0xFF, kMaxBarcodeDots);
}

void SetQrRefusedReason(const char *text, int version, int level) {
  if (TextRefused(text, kMaxQrTextBytes)) return;
  if (version < ROLLWISE_QR_VERSION_AUTO || version > kMaxQrVersion) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "version is %d; it must be 0 (the smallest that fits) to 40", version);
  } else if (!KnownQrLevel(level)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "level is %d; it must be 0 to 3 (L, M, Q, H)", level);
  } else {
    // TextRefused has already bounded the text to kMaxQrTextBytes.
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the text (%zu bytes) does not fit a QR code of version %d at level %d",
                 strlen(text), version, level);
  }
}

bool SetPixelBufferReason(const void *pixels, int64_t size, int64_t needed) {
  // The null check comes first, so a null buffer is reported as null whatever its size.
  if (pixels == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "pixels is null");
    return true;
  }
  if (size < needed) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "pixels_size is %lld bytes; the picture needs %lld",
                 static_cast<long long>(size), static_cast<long long>(needed));
    return true;
  }
  return false;
}

}  // namespace rw
