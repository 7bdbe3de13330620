// The library's diagnostic channel. Lines go to the application's log
// handler when it set one (rollwise_set_log_handler); otherwise they are
// silent unless ROLLWISE_DEBUG is set in the environment, then they go to
// standard error. Formats are always literals of ours.
#pragma once

#include "base/printf_format.h"

namespace rw {

// Levels as the public header names them (ROLLWISE_LOG_*).
enum class LogLevel : int { kError = 1, kWarning = 2, kInfo = 3, kDebug = 4 };

// True when a line would reach anyone: callers skip building costly texts.
bool DebugEnabled();
void DebugLog(LogLevel level, const char *format, ...) __attribute__((format(ROLLWISE_PRINTF, 2, 3)));
void DebugPrint(const char *format, ...) __attribute__((format(ROLLWISE_PRINTF, 1, 2)));
// Writes a text as it stands (never used as a format).
void DebugText(const char *text);

// Where the system has a debugger output that sees every line whatever
// else happens to it (Windows: OutputDebugStringA), the platform layer
// gives it here when the library loads.
void SetSystemDebugOutput(void (*output)(const char *line));

}  // namespace rw
