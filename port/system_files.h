// The file system as the library uses it, implemented by the platform
// folder: log files shared between processes, whole files read at once, the
// private settings file, and the checks on a log folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rw {

// The local calendar time of `t`, safe on any thread.
std::tm LocalCalendar(std::time_t t);

// Creates the folder chain `folder`, then appends `line` to the file
// `fileName` in it under a lock that keeps lines of several processes
// whole. The file is made for the user alone, and a link in its place is
// refused. Failures are silent: a log must never stop the port.
void AppendSharedLine(const std::string &folder, const std::string &fileName, const std::string &line);

// Why log files cannot be written under `directory` (empty when they can):
// the deepest existing part of the path must be a folder the user may add
// to.
std::string LogFolderProblem(const std::string &directory);

// A regular file read whole.
struct WholeFile {
  enum Outcome { kRead, kCannotOpen, kCannotExamine, kNotRegular, kEmpty, kTooLarge, kShortRead };
  Outcome outcome = kCannotOpen;
  std::string reason;  // the system's words, for the failures that have them
  std::vector<uint8_t> bytes;
};
WholeFile ReadWholeFile(const char *path, uint64_t limit);

// rollwise.ini in the library's private settings folder. A folder or file
// that cannot be trusted (a link, someone else's) is not used.
struct SettingsText {
  std::string text;   // the file's first `limit` bytes; empty when it is missing
  std::string where;  // the file's path, for messages
  std::string why;    // why it could not be read; empty when it could
};
SettingsText ReadSettingsFile(size_t limit);
// Under a lock that other processes updating the file honour: reads the
// file, hands its text to `update` and puts the result in its place in one
// step, so a crash never leaves half a file. False, with the reason in
// `why`, when the folder or file could not be used.
bool UpdateSettingsFile(size_t limit, const std::function<std::string(const std::string &)> &update,
                        std::string *where, std::string *why);

}  // namespace rw
