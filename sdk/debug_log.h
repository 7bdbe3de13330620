// The process-wide debug log directory that JX_Logger_SetDebugLogToDir
// sets. The USB open gives it to the ports it opens as their log folder.
#pragma once

#include <optional>
#include <string>

namespace rw {

// Nothing while logging is off.
std::optional<std::string> DebugLogDirectory();
// Null turns logging off; a longer directory keeps its first 4095 bytes.
void SetDebugLogDirectory(const char *directory);

}  // namespace rw
