/*
 * Reads a regular file whole into memory up to a size limit. WholeFile's outcome says why a file
 * was not read, and reason carries the system's explanation where there is one. The size comes
 * from fstat on the open file, and fread must deliver exactly that many bytes.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/last_error.h"
#include "port/system_files.h"

namespace rw {
namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

}  // namespace

WholeFile ReadWholeFile(const char *path, uint64_t limit) {
  WholeFile file;
  // The "e" mode flag opens the file close-on-exec.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rbe"));
  // If the open fails, outcome keeps its default and only reason is set.
  if (!f) {
    file.reason = SystemReason(errno);
    return file;
  }
  struct stat st {};
  if (fstat(fileno(f.get()), &st) != 0) {
    file.outcome = WholeFile::kCannotExamine;
    file.reason = SystemReason(errno);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.outcome = WholeFile::kNotRegular;
  } else if (st.st_size <= 0) {
    file.outcome = WholeFile::kEmpty;
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    file.outcome = WholeFile::kTooLarge;
  } else {
    file.bytes.resize(static_cast<size_t>(st.st_size));
    if (std::fread(file.bytes.data(), 1, file.bytes.size(), f.get()) != file.bytes.size()) {
      file.outcome = WholeFile::kShortRead;
      file.reason = SystemReason(errno);
      // The bytes are cleared, so a short read never returns partial content.
      file.bytes.clear();
    } else {
      file.outcome = WholeFile::kRead;
    }
  }
  return file;
}

}  // namespace rw
