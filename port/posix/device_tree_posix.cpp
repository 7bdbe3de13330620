/*
 * Finds the sysfs and device roots, which environment variables can move, and turns port names
 * into device paths. ClassEntries lists a sysfs class folder's entries whose names are a known
 * prefix plus a unit number, ordered by prefix and then numerically by unit. ReadAttribute and
 * ReadTextAttribute read small attribute files with a size bound, and TreeListing turns a recorded
 * failure into text.
 */
#include "port/posix/device_tree_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/last_error.h"
#include "port/posix/unique_fd.h"

namespace rw {
namespace {

// An empty variable falls back like an unset one; trailing slashes are dropped but a lone "/"
// stays.
std::string RootFrom(const char *variable, const char *fallback) {
  const char *set = std::getenv(variable);
  std::string root = set != nullptr && *set != '\0' ? set : fallback;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The unit number after `prefix`, or nothing when the rest is not a number.
std::optional<unsigned long> UnitNumber(std::string_view name, std::string_view prefix) {
  // The name must be longer than the prefix, so "ttyS" alone gives nothing and "ttyS10" gives 10.
  // At most nine digits are taken, which keeps n within an unsigned long.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 9) return std::nullopt;
  unsigned long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  return n;
}

}  // namespace

std::string SysfsRoot() { return RootFrom("ROLLWISE_SYSFS_ROOT", "/sys"); }
std::string DevRoot() { return RootFrom("ROLLWISE_DEV_ROOT", "/dev"); }

std::string DeviceNodePath(const char *name) {
  std::string n = name ? name : "";
  // A name with a slash is taken as a path as it stands; an empty name stays empty.
  if (n.empty() || n.find('/') != std::string::npos) return n;
  return DevRoot() + "/" + n;
}

std::vector<std::string> ClassEntries(const char *cls, const std::vector<std::string_view> &prefixes,
                                      TreeFailure *failure) {
  struct Entry {
    size_t prefix;
    unsigned long unit;
    std::string name;
  };
  std::vector<Entry> found;
  const std::string folder = SysfsRoot() + "/class/" + cls;
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    // A missing class folder gives an empty list with no failure; any other error is recorded.
    if (errno != ENOENT && failure != nullptr) *failure = {folder, errno};
    return {};
  }
  while (const dirent *e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    for (size_t p = 0; p < prefixes.size(); ++p) {
      if (auto unit = UnitNumber(name, prefixes[p])) {
        found.push_back({p, *unit, std::string(name)});
        break;
      }
    }
  }
  ::closedir(dir);
  // Ordering by prefix index and then numeric unit puts ttyS2 before ttyS10 and every ttyS before
  // any ttyUSB.
  std::sort(found.begin(), found.end(),
            [](const Entry &a, const Entry &b) { return a.prefix != b.prefix ? a.prefix < b.prefix : a.unit < b.unit; });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto &e : found) names.push_back(std::move(e.name));
  return names;
}

// Non-blocking, so that a fifo planted in the tree cannot hold the caller.
std::optional<std::string> ReadAttribute(const std::string &path, size_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return std::nullopt;
  // The two spare bytes hold the line end and one byte past the limit, so an attribute too long
  // shows as longer than limit.
  std::string text(limit + 2, '\0');  // room for the line end and one byte too many
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  // Text stops at the first NUL.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // An empty or over-long attribute counts as unreadable.
  if (text.empty() || text.size() > limit) return std::nullopt;
  return text;
}

std::string ReadTextAttribute(const std::string &path, size_t limit) {
  constexpr size_t kAttributeLimit = 4096;  // sysfs attributes are one page at most
  std::string text = ReadAttribute(path, kAttributeLimit).value_or("");
  if (text.size() > limit) {
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

bool NodeExists(const std::string &path) {
  struct stat st{};
  // stat follows symbolic links, so a link to a missing target counts as absent.
  return ::stat(path.c_str(), &st) == 0;
}

std::string TreeListing::FailureReason() const {
  // With no failure recorded the reason is an empty string.
  return failure_ ? failure_.path + ": " + SystemReason(failure_.error) : std::string();
}

}  // namespace rw
