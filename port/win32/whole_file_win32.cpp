/*
 * Reads a whole file into memory through the Win32 file API and reports the outcome as one
 * WholeFile kind. A folder or a non-disk handle is not regular, a size of zero is empty, and a
 * size over `limit` is too large. A read that stops before the file's size is a short read, and
 * its bytes are dropped.
 */
#include <windows.h>

#include "port/system_files.h"
#include "port/win32/unique_handle_win32.h"
#include "port/win32/windows_error_win32.h"

namespace rw {

WholeFile ReadWholeFile(const char *path, uint64_t limit) {
  WholeFile file;
  UniqueHandle h(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
  if (!h) {
    // The open error is taken before GetFileAttributesA, which can replace the thread's last
    // error.
    const DWORD error = ::GetLastError();
    // A folder opens on no system as a file: say so as elsewhere.
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      file.outcome = WholeFile::kNotRegular;
      return file;
    }
    file.reason = WindowsErrorText(error);
    return file;
  }
  LARGE_INTEGER size{};
  if (::GetFileType(h.Get()) != FILE_TYPE_DISK) {
    file.outcome = WholeFile::kNotRegular;
  } else if (!::GetFileSizeEx(h.Get(), &size)) {
    file.outcome = WholeFile::kCannotExamine;
    file.reason = WindowsErrorText(::GetLastError());
  } else if (size.QuadPart <= 0) {
    file.outcome = WholeFile::kEmpty;
  } else if (static_cast<uint64_t>(size.QuadPart) > limit) {
    file.outcome = WholeFile::kTooLarge;
  } else {
    file.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t got = 0;
    while (got < file.bytes.size()) {
      DWORD n = 0;
      // ReadFile takes a DWORD count, so reads go in pieces of at most 1 GiB; a 3 GiB file takes
      // three reads.
      const DWORD ask = static_cast<DWORD>(std::min<size_t>(file.bytes.size() - got, 1u << 30));
      // A read of 0 bytes means the file ended before its reported size, and the loop stops there
      // instead of spinning.
      if (!::ReadFile(h.Get(), file.bytes.data() + got, ask, &n, nullptr) || n == 0) break;
      got += n;
    }
    if (got != file.bytes.size()) {
      file.outcome = WholeFile::kShortRead;
      file.reason = WindowsErrorText(::GetLastError());
      file.bytes.clear();
    } else {
      file.outcome = WholeFile::kRead;
    }
  }
  return file;
}

}  // namespace rw
