// Where the system describes its devices: the sysfs tree (/sys) and the
// device nodes (/dev). Tests point both at a fixture tree through
// ROLLWISE_SYSFS_ROOT and ROLLWISE_DEV_ROOT; the environment is read on
// every call, so a test can set it at any time. Everything read from sysfs
// is bounded: an attribute that is empty, too long or malformed is refused,
// never trusted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/enumerator.h"

namespace rw {

std::string SysfsRoot();
std::string DevRoot();

// A port name without '/' names a node in the device folder ("ttyUSB0" ->
// /dev/ttyUSB0); a path is used as given.
std::string DeviceNodePath(const char *name);

// Why a folder of the tree could not be read.
struct TreeFailure {
  std::string path;
  int error = 0;  // errno
  explicit operator bool() const { return error != 0; }
};

// An enumerator that reads the tree: what it could not read.
class TreeListing : public VqEnumerator {
 public:
  const TreeFailure &Failure() const { return failure_; }
  std::string FailureReason() const override;

 protected:
  TreeFailure failure_;
};

// The entries of the sysfs class folder `cls` ("tty") whose names begin
// with one of `prefixes` followed by a unit number, in the order of prefix
// and number (ttyS2 before ttyS10). A class the kernel does not have is an
// empty list; a folder that cannot be read sets `failure`.
std::vector<std::string> ClassEntries(const char *cls, const std::vector<std::string_view> &prefixes,
                                      TreeFailure *failure);

// The text of a sysfs attribute without its line end, at most `limit`
// bytes; nothing when it is missing, unreadable, empty or longer than that.
// Stops at a NUL byte.
std::optional<std::string> ReadAttribute(const std::string &path, size_t limit);

// A text attribute (a USB string) cut to at most `limit` bytes, never
// inside a UTF-8 sequence; empty when missing or unreadable.
std::string ReadTextAttribute(const std::string &path, size_t limit);

// True when a node exists at `path` (following links).
bool NodeExists(const std::string &path);

}  // namespace rw
