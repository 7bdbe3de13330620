// The library's private settings folder, where rollwise.ini lives:
// $XDG_RUNTIME_DIR/rollwise when that is set, else
// ${TMPDIR:-/tmp}/rollwise-<uid>. It is made with mode 0700 when missing
// and refused when it is a link, not a folder, someone else's, or
// writable by others, since what it holds decides which device the
// library opens.
#pragma once

#include <string>

#include "port/posix/unique_fd.h"

namespace rw {

struct SettingsFolder {
  UniqueFd fd;       // the open folder; invalid when it was refused
  std::string path;  // its path, for messages
  std::string why;   // why it was refused
};

SettingsFolder OpenSettingsFolder();

}  // namespace rw
