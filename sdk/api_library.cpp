// Library identity and the logger switches.
#include <string>

#include "base/last_error.h"
#include "port/system_files.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/debug_log.h"

namespace {

// The log folder is made when a port first logs, where nobody would see it
// fail: say now when that cannot work. The setting is kept either way.
void CheckLogDirectory(const char *directory) {
  if (*directory == '\0') {
    rw::SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the log directory is empty: no log file will be written");
    return;
  }
  // The deepest part of the path that exists must be a folder we may add to.
  const std::string problem = rw::LogFolderProblem(directory);
  if (!problem.empty())
    rw::SetLastError(ROLLWISE_E_IO, "log files cannot be written under %s: %s", directory, problem.c_str());
}

}  // namespace

const char *JX_Library_Version(void) {
  static constexpr char kVersion[] = ROLLWISE_VERSION_TEXT;
  return rw::Guarded<const char *>(kVersion, [] { return kVersion; });
}

void JX_Logger_SetDebugLogToDir(const char *directory) {
  rw::GuardedVoid([&] {
    rw::SetDebugLogDirectory(directory);
    if (directory != nullptr) CheckLogDirectory(directory);
  });
}

// Kept for callers that still set them: they never did anything. Port logs
// follow the debug log directory alone.
void JX_Logger_SetDebugEnabled(int) {
  rw::GuardedVoid([] {});
}
void JX_Logger_SetLogToFile(int) {
  rw::GuardedVoid([] {});
}
