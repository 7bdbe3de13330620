// Library identity and the logger switches.
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/debug_log.h"

const char *JX_Library_Version(void) {
  static constexpr char kVersion[] = "1.0.7.20211013";
  return kVersion;
}

void JX_Logger_SetDebugLogToDir(const char *directory) {
  rw::GuardedVoid([&] { rw::SetDebugLogDirectory(directory); });
}

// Kept for callers that still set them: they never did anything. Port logs
// follow the debug log directory alone.
void JX_Logger_SetDebugEnabled(int) {}
void JX_Logger_SetLogToFile(int) {}
