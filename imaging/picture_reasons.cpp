/*
 * Sets an invalid-argument last error carrying the formatted reason and returns std::nullopt, so a
 * refusing step can return the call's result directly.
 */
#include "imaging/picture_reasons.h"

#include <cstdarg>
#include <cstdio>

#include "base/last_error.h"
#include "imaging/bit_image.h"
#include "rollwise.h"

namespace rw {

std::nullopt_t PictureRefused(const char *format, ...) {
  va_list args;
  va_start(args, format);
  SetLastErrorV(ROLLWISE_E_INVALID_ARGUMENT, format, args);
  va_end(args);
  return std::nullopt;
}

std::nullopt_t PictureSizeRefused(const char *what, int64_t width, int64_t height) {
  // The sides are widened to long long so they match %lld on every platform.
  return PictureRefused("%s is %lldx%lld dots; each side must be at least 1 and the whole at most %lld dots", what,
                        static_cast<long long>(width), static_cast<long long>(height),
                        static_cast<long long>(kMaxImagePixels));
}

}  // namespace rw
