// The library's diagnostic channel: silent unless ROLLWISE_DEBUG is set in
// the environment, then standard error. Formats are always literals of ours.
#pragma once

namespace rw {

bool DebugEnabled();
void DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes a text as it stands (never used as a format).
void DebugText(const char *text);

}  // namespace rw
