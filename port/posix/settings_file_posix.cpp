// rollwise.ini in the private settings folder, on Linux: read through the
// open folder without following links, replaced by a renamed temporary
// file, updates kept apart by a lock on the folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/last_error.h"
#include "port/posix/settings_folder_posix.h"
#include "port/system_files.h"

namespace rw {
namespace {

constexpr const char *kFileName = "rollwise.ini";

// The file's text; empty when it is missing, nothing (and why) when it
// cannot be read.
bool ReadText(int folder, size_t limit, std::string *text, std::string *why) {
  text->clear();
  int fd = ::openat(folder, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *why = SystemReason(errno);
    return false;
  }
  UniqueFd file(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  text->assign(limit, '\0');
  size_t got = 0;
  for (ssize_t n; got < limit && (n = ::read(fd, text->data() + got, limit - got)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got += static_cast<size_t>(n);
  }
  text->resize(got);
  return true;
}

bool WriteAll(int fd, const std::string &text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The new text goes into a file of its own that then replaces the old one
// (or a link in its place) in one step.
bool Replace(int folder, const std::string &text, std::string *why) {
  static std::atomic<unsigned> counter{0};
  const std::string temporary =
      std::string(".") + kFileName + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  UniqueFd fd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    *why = SystemReason(errno);
    return false;
  }
  bool ok = WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0;
  if (ok) ok = ::renameat(folder, temporary.c_str(), folder, kFileName) == 0;
  if (!ok) {
    *why = SystemReason(errno);
    ::unlinkat(folder, temporary.c_str(), 0);
  }
  return ok;
}

}  // namespace

SettingsText ReadSettingsFile(size_t limit) {
  SettingsText settings;
  SettingsFolder folder = OpenSettingsFolder();
  settings.where = folder.path + "/" + kFileName;
  if (!folder.fd) {
    settings.why = "no settings folder: " + folder.why;
    return settings;
  }
  if (!ReadText(folder.fd.Get(), limit, &settings.text, &settings.why)) settings.text.clear();
  return settings;
}

bool UpdateSettingsFile(size_t limit, const std::function<std::string(const std::string &)> &update,
                        std::string *where, std::string *why) {
  SettingsFolder folder = OpenSettingsFolder();
  *where = folder.path + "/" + kFileName;
  if (!folder.fd) {
    *why = "no settings folder: " + folder.why;
    return false;
  }
  // One writer at a time, across processes, so no update is lost.
  if (::flock(folder.fd.Get(), LOCK_EX) != 0) {
    *why = SystemReason(errno);
    return false;
  }
  std::string text, unread;
  if (!ReadText(folder.fd.Get(), limit, &text, &unread)) text.clear();
  return Replace(folder.fd.Get(), update(text), why);
}

}  // namespace rw
