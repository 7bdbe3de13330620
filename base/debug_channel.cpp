#include "base/debug_channel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace rw {

bool DebugEnabled() {
  static const bool enabled = [] {
    const char *v = std::getenv("ROLLWISE_DEBUG");
    return v != nullptr && *v != '\0' && *v != '0';
  }();
  return enabled;
}

void DebugPrint(const char *format, ...) {
  if (!DebugEnabled()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void DebugText(const char *text) {
  if (DebugEnabled() && text) std::fputs(text, stderr);
}

}  // namespace rw
