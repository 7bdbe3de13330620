// Port log files, the debug log directory setting and the per-user
// settings folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace rw {

// The process-wide debug log directory (set by JX_Logger_SetDebugLogToDir);
// nothing while logging is off.
std::optional<std::string> DebugLogDirectory();
void SetDebugLogDirectory(const char *directory);

// "log-YYYYMMDD-HHMMSSmmm.txt" from the local time now.
std::string LogFileNameNow();

// Appends "YYYY-MM-DD HH:MM:SS mmm " + text to directory/fileName, creating
// the directory chain. The text is written as it stands. Failures are silent.
void AppendLogLine(const std::string &directory, const std::string &fileName, const std::string &text);

// The private per-user settings folder ($XDG_RUNTIME_DIR/rollwise, else
// ${TMPDIR:-/tmp}/rollwise-<uid>), created 0700; refused when it is a link
// or belongs to someone else.
std::optional<std::string> SettingsFolder();

// One port's log record: enabled by a directory, named after the moment.
class PortLog {
 public:
  void SetDirectory(const char *directory);
  bool Enabled() const { return enabled_; }
  void Append(const std::string &text) const;

 private:
  bool enabled_ = false;
  std::string directory_, fileName_;
};

}  // namespace rw
