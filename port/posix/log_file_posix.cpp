// Log files and log folders on Linux.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/last_error.h"
#include "port/system_files.h"

namespace rw {
namespace {

// Creates every missing component of `path` in turn; stops at the first
// one that cannot be made.
void MakeDirectoryChain(const std::string &path) {
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      std::string part = path.substr(0, pos);
      if (stat(part.c_str(), &st) == 0) continue;
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return;
    }
  }
}

}  // namespace

std::tm LocalCalendar(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void AppendSharedLine(const std::string &folder, const std::string &fileName, const std::string &line) {
  MakeDirectoryChain(folder);
  const std::string path = folder + "/" + fileName;
  // Only for the user, and never through a link planted in the folder.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return;
  // One advisory lock per line keeps lines of several processes whole.
  if (flock(fd, LOCK_EX) == 0) {
    ssize_t ignored = ::write(fd, line.data(), line.size());
    (void)ignored;
    flock(fd, LOCK_UN);
  }
  ::close(fd);
}

std::string LogFolderProblem(const std::string &directory) {
  std::string existing = directory;
  struct stat st {};
  while (stat(existing.c_str(), &st) != 0) {
    const size_t slash = existing.find_last_of('/');
    existing = slash == std::string::npos ? std::string(".") : existing.substr(0, slash == 0 ? 1 : slash);
  }
  if (!S_ISDIR(st.st_mode)) return existing + " is not a folder";
  if (access(existing.c_str(), W_OK | X_OK) != 0) return existing + ": " + SystemReason(errno);
  return {};
}

}  // namespace rw
