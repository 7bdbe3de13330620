#include "sdk/usb_path_cache.h"

#include <fcntl.h>
#include <ini.h>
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
#include "port/hex_digits.h"
#include "sdk/settings_folder.h"

namespace rw {
namespace {

constexpr const char *kFileName = "rollwise.ini";
constexpr const char *kSection = "Port";
constexpr size_t kReadLimit = 256 * 1024;  // a file larger than any cache is read this far
constexpr size_t kEntryLimit = 256;        // the oldest names go first
// The reader's line buffer (as the installed library was built) holds a
// line, its line end and a terminator; a longer line would be read as two.
size_t LineLimit() { return ini_max_line > 3 ? static_cast<size_t>(ini_max_line) - 3 : 0; }

using Entries = std::vector<std::pair<std::string, std::string>>;

void Set(Entries &entries, std::string name, std::string path) {
  std::erase_if(entries, [&](const auto &e) { return e.first == name; });
  entries.emplace_back(std::move(name), std::move(path));
}

bool Plain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._,/@+\\", c);
}

std::string Encode(const std::string &text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c != '\0' && Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Nothing for a broken escape or an empty or NUL-holding result.
std::optional<std::string> Decode(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    auto byte = p[1] && p[2] ? ParseHexDigits(std::string_view(p + 1, 2), 2) : std::nullopt;
    if (!byte || *byte == 0) return std::nullopt;
    out += static_cast<char>(*byte);
    p += 2;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

int OnValue(void *user, const char *section, const char *name, const char *value) {
  if (std::strcmp(section, kSection) != 0) return 1;
  auto n = Decode(name), v = Decode(value);
  if (n && v) Set(*static_cast<Entries *>(user), std::move(*n), std::move(*v));
  return 1;
}

// The entries of the folder's file; none when it is missing or unusable.
Entries ReadEntries(int folder, const std::string &where) {
  Entries entries;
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
  ini_parse_string(text.c_str(), &OnValue, &entries);
  return entries;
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

std::string Line(const std::pair<std::string, std::string> &entry) {
  return Encode(entry.first) + "=" + Encode(entry.second);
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
  if (name.empty() || path.empty() || Line({name, path}).size() > LineLimit()) {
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
  Entries entries = ReadEntries(folder.fd.Get(), folder.path);
  std::erase_if(entries, [](const auto &e) { return Line(e).size() > LineLimit(); });
  Set(entries, name, path);
  while (entries.size() > kEntryLimit) entries.erase(entries.begin());
  std::string text = "; USB printer names and the device paths they last opened\n[Port]\n";
  for (const auto &e : entries) text += Line(e) + "\n";
  std::string why;
  if (!Replace(folder.fd.Get(), text, &why))
    DebugPrint("usb: %s/%s not written: %s\n", folder.path.c_str(), kFileName, why.c_str());
}

}  // namespace rw
