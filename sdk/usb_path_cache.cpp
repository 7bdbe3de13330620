#include "sdk/usb_path_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/debug_channel.h"
#include "base/last_error.h"
#include "sdk/settings_folder.h"
#include "sdk/usb_path_cache_text.h"

namespace rw {
namespace {

constexpr const char *kFileName = "rollwise.ini";
constexpr size_t kReadLimit = 256 * 1024;  // a file larger than any cache is read this far
constexpr size_t kEntryLimit = 256;        // the oldest names go first

// The entries of the folder's file; none when it is missing or unusable.
UsbPathEntries ReadEntries(int folder, const std::string &where) {
  UsbPathEntries entries;
  int fd = ::openat(folder, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT) DebugPrint("usb: %s/%s not read: %s\n", where.c_str(), kFileName, SystemReason(errno));
    return entries;
  }
  UniqueFd file(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    DebugPrint("usb: %s/%s not read: not a regular file\n", where.c_str(), kFileName);
    return entries;
  }
  std::string text(kReadLimit, '\0');
  size_t got = 0;
  for (ssize_t n; got < kReadLimit && (n = ::read(fd, text.data() + got, kReadLimit - got)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  return ParseUsbPathText(text);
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

std::optional<std::string> CachedUsbPath(const std::string &name) {
  SettingsFolder folder = OpenSettingsFolder();
  if (!folder.fd) {
    DebugPrint("usb: no settings folder: %s\n", folder.why.c_str());
    return std::nullopt;
  }
  for (auto &[n, path] : ReadEntries(folder.fd.Get(), folder.path))
    if (n == name) return path;
  return std::nullopt;
}

void RememberUsbPath(const std::string &name, const std::string &path) {
  if (!UsbPathEntryFits(name, path)) {
    DebugPrint("usb: %s not remembered: longer than a settings line\n", name.c_str());
    return;
  }
  SettingsFolder folder = OpenSettingsFolder();
  if (!folder.fd) {
    DebugPrint("usb: no settings folder: %s\n", folder.why.c_str());
    return;
  }
  // One writer at a time, across processes, so no remembered name is lost.
  if (::flock(folder.fd.Get(), LOCK_EX) != 0) return;
  UsbPathEntries entries = ReadEntries(folder.fd.Get(), folder.path);
  SetUsbPathEntry(entries, name, path);
  while (entries.size() > kEntryLimit) entries.erase(entries.begin());
  std::string why;
  if (!Replace(folder.fd.Get(), FormatUsbPathText(entries), &why))
    DebugPrint("usb: %s/%s not written: %s\n", folder.path.c_str(), kFileName, why.c_str());
}

}  // namespace rw
