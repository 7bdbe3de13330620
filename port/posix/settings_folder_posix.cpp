/*
 * Finds and checks the per-user settings folder. FolderPath picks the location from the
 * environment. OpenSettingsFolder creates the folder when it is missing, opens it without
 * following links, and accepts it only when the opened folder belongs to the effective user and
 * neither group nor others may write to it. The result carries either an open descriptor or a
 * reason, never both.
 */
#include "port/posix/settings_folder_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/last_error.h"

namespace rw {
namespace {

// An empty variable counts as unset. For example, with XDG_RUNTIME_DIR empty and TMPDIR unset,
// effective uid 1000 gets /tmp/rollwise-1000.
std::string FolderPath() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/rollwise";
  const char *tmp = std::getenv("TMPDIR");
  const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  return base + "/rollwise-" + std::to_string(::geteuid());
}

}  // namespace

SettingsFolder OpenSettingsFolder() {
  SettingsFolder folder;
  folder.path = FolderPath();
  // EEXIST is accepted because whatever already sits at the path is judged after it is opened, not
  // here.
  if (::mkdir(folder.path.c_str(), 0700) != 0 && errno != EEXIST) {
    folder.why = folder.path + ": " + SystemReason(errno);
    return folder;
  }
  // Opened without following a link, then judged by what was opened.
  UniqueFd fd(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    folder.why = folder.path + (errno == ELOOP || errno == ENOTDIR ? ": not a folder (a link or a file)"
                                                                    : std::string(": ") + SystemReason(errno));
    return folder;
  }
  struct stat st{};
  if (::fstat(fd.Get(), &st) != 0) {
    folder.why = folder.path + ": " + SystemReason(errno);
  } else if (st.st_uid != ::geteuid()) {
    folder.why = folder.path + ": belongs to another user";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    folder.why = folder.path + ": others may write to it";
  } else {
    folder.fd = std::move(fd);
  }
  return folder;
}

}  // namespace rw
