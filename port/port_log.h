// Port log files: a port that logs writes its diagnostics, one stamped line
// each, into a file of its own. Which ports log is decided by whoever opens
// them from the handle layer's debug log directory: the USB open does.
#pragma once

#include <string>

namespace rw {

// "log-YYYYMMDD-HHMMSSmmm.txt" from the local time now.
std::string LogFileNameNow();

// Appends "YYYY-MM-DD HH:MM:SS mmm " + text to directory/fileName, creating
// the directory chain. The text is written as it stands. The file is made
// for the user alone, and a link in its place is refused. Failures are
// silent.
void AppendLogLine(const std::string &directory, const std::string &fileName, const std::string &text);

// One port's log record: enabled by a directory, named after the moment.
class PortLog {
 public:
  void SetDirectory(const char *directory);
  void Append(const std::string &text) const;

 private:
  bool enabled_ = false;
  std::string directory_, fileName_;
};

}  // namespace rw
