#include "port/port_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>

#include "port/system_files.h"

namespace rw {
namespace {

constexpr size_t kPortDirectoryChars = 260;
constexpr size_t kLineChars = 1023;

struct LocalTime {
  std::tm tm;
  int ms;
};

LocalTime LocalAt(int64_t epochMs) {
  std::time_t t = static_cast<std::time_t>(epochMs / 1000);
  LocalTime lt{};
  lt.tm = LocalCalendar(t);
  lt.ms = static_cast<int>(epochMs % 1000);
  return lt;
}

int64_t EpochNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalTime NowLocal() { return LocalAt(EpochNowMs()); }

// Log file names tell the millisecond they were made in, and two ports
// enabled within one millisecond must not share a file: a name takes the
// millisecond after the last one given when the clock has not moved on.
int64_t NextNameMs() {
  static std::atomic<int64_t> last{0};
  int64_t previous = last.load();
  int64_t chosen;
  do {
    chosen = std::max(EpochNowMs(), previous + 1);
  } while (!last.compare_exchange_weak(previous, chosen));
  return chosen;
}

// A directory text ending in "name.ext" names a file in that folder.
std::string LogFolderOf(std::string directory) {
  if (directory.size() > kPortDirectoryChars - 1) directory.resize(kPortDirectoryChars - 1);
  size_t slash = directory.rfind('/');
  if (slash != std::string::npos && directory.find('.', slash) != std::string::npos) directory.resize(slash);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

}  // namespace

std::string LogFileNameNow() {
  LocalTime lt = LocalAt(NextNameMs());
  char name[64];
  std::snprintf(name, sizeof name, "log-%04d%02d%02d-%02d%02d%02d%03d.txt", lt.tm.tm_year + 1900, lt.tm.tm_mon + 1,
                lt.tm.tm_mday, lt.tm.tm_hour, lt.tm.tm_min, lt.tm.tm_sec, lt.ms);
  return name;
}

void AppendLogLine(const std::string &directory, const std::string &fileName, const std::string &text) {
  if (directory.empty() || fileName.empty()) return;
  const std::string folder = LogFolderOf(directory);

  LocalTime lt = NowLocal();
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d %03d ", lt.tm.tm_year + 1900, lt.tm.tm_mon + 1,
                lt.tm.tm_mday, lt.tm.tm_hour, lt.tm.tm_min, lt.tm.tm_sec, lt.ms);
  std::string line = stamp + text;
  if (line.size() > kLineChars) line.resize(kLineChars);

  AppendSharedLine(folder, fileName, line);
}

void PortLog::SetDirectory(const char *directory) {
  if (directory == nullptr || *directory == '\0') {
    enabled_ = false;
    return;
  }
  directory_.assign(directory, strnlen(directory, kPortDirectoryChars));
  fileName_ = LogFileNameNow();
  enabled_ = true;
}

void PortLog::Append(const std::string &text) const {
  if (enabled_) AppendLogLine(directory_, fileName_, text);
}

}  // namespace rw
