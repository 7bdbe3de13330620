// Log files and log folders on Windows: a named mutex per log file keeps
// the lines of several processes whole.
#include <windows.h>

#include <cstdint>

#include "port/system_files.h"
#include "port/win32/unique_handle_win32.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

bool IsFolder(const std::string &path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Separator(char c) { return c == '/' || c == '\\'; }

// Creates every missing component of `path` in turn; stops at the first
// one that cannot be made.
void MakeDirectoryChain(const std::string &path) {
  if (IsFolder(path)) return;
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || Separator(path[pos])) {
      const std::string part = path.substr(0, pos);
      if (part.size() == 2 && part[1] == ':') continue;  // a drive
      if (IsFolder(part)) continue;
      if (!::CreateDirectoryA(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
  }
}

// Mutex names may not hold backslashes: the path goes in as a hash, one
// that 32-bit and 64-bit programs writing the same file agree on (FNV-1a).
std::string MutexName(const std::string &path) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : path) {
    const char folded = c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    hash = (hash ^ static_cast<unsigned char>(folded)) * 1099511628211ull;
  }
  return "Local\\rollwise-log-" + std::to_string(hash);
}

}  // namespace

std::tm LocalCalendar(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

void AppendSharedLine(const std::string &folder, const std::string &fileName, const std::string &line) {
  MakeDirectoryChain(folder);
  const std::string path = folder + "\\" + fileName;
  UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, MutexName(path).c_str()));
  const bool locked = mutex && ::WaitForSingleObject(mutex.Get(), 5000) != WAIT_TIMEOUT;
  // A link planted in the folder is never written through.
  UniqueHandle file(::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (file && ::GetFileInformationByHandle(file.Get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    DWORD written = 0;
    ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  if (locked) ::ReleaseMutex(mutex.Get());
}

std::string LogFolderProblem(const std::string &directory) {
  std::string existing = directory;
  DWORD attributes;
  while ((attributes = ::GetFileAttributesA(existing.c_str())) == INVALID_FILE_ATTRIBUTES) {
    const size_t slash = existing.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) {
      existing = ".";
      attributes = ::GetFileAttributesA(existing.c_str());
      break;
    }
    existing = existing.substr(0, slash);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return existing + " is not a folder";
  if (attributes & FILE_ATTRIBUTE_READONLY) return existing + ": the folder is read-only";
  return {};
}

}  // namespace rw
