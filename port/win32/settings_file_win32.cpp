// rollwise.ini in the folder "rollwise" of the user's temporary folder. A
// folder or file that is a reparse point (a link or junction) is refused,
// as Linux refuses links; updates are kept apart by a named mutex and
// replace the file in one step (MoveFileEx).
#include <windows.h>

#include <atomic>

#include "port/system_files.h"
#include "port/win32/unique_handle_win32.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

constexpr const char *kFileName = "rollwise.ini";

// A folder path and, when the folder cannot be used, the reason. The path may be set even when why
// is not empty.
struct Folder {
  std::string path, why;
};

// Builds the rollwise folder in the temporary folder, creating it when it is missing. An existing
// entry that is a link, junction or plain file gives a reason rather than a usable folder.
Folder SettingsFolder() {
  Folder folder;
  char temp[MAX_PATH + 1] = {};
  // GetTempPathA returns the length it wrote, or the size it needs when the buffer is too small. A
  // value above MAX_PATH therefore means the path did not fit.
  const DWORD n = ::GetTempPathA(sizeof temp, temp);
  if (n == 0 || n > MAX_PATH) {
    folder.why = "no temporary folder: " + WindowsErrorText(::GetLastError());
    return folder;
  }
  // GetTempPath's result ends in a backslash, so the folder name is appended directly.
  folder.path = std::string(temp) + "rollwise";
  // ERROR_ALREADY_EXISTS is the usual case after the first run. The attribute check below then
  // decides whether the existing entry may be used.
  if (!::CreateDirectoryA(folder.path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    folder.why = folder.path + ": " + WindowsErrorText(::GetLastError());
    return folder;
  }
  const DWORD attributes = ::GetFileAttributesA(folder.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    folder.why = folder.path + ": " + WindowsErrorText(::GetLastError());
  else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    folder.why = folder.path + ": not a folder (a link or a file)";
  return folder;
}

// The file's text; empty when it is missing, false (and why) when it
// cannot be read.
bool ReadText(const std::string &path, size_t limit, std::string *text, std::string *why) {
  text->clear();
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the attribute
  // check below sees the link and refuses it. FILE_SHARE_DELETE lets a rename over the file go
  // ahead while it is being read.
  UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    // A missing file or folder counts as empty settings text, not as an error.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    *why = WindowsErrorText(error);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    *why = "not a regular file";
    return false;
  }
  // Reads at most limit bytes, so a longer file is cut there. A read of 0 bytes or a failed read
  // ends the loop and keeps what was read. For example, with limit 4096 and a 1000-byte file, one
  // read returns 1000, the next returns 0, and the text is resized to 1000.
  text->assign(limit, '\0');
  size_t got = 0;
  while (got < limit) {
    DWORD n = 0;
    if (!::ReadFile(file.Get(), text->data() + got, static_cast<DWORD>(limit - got), &n, nullptr) || n == 0) break;
    got += n;
  }
  text->resize(got);
  return true;
}

// Writes the text to a new dot-named file in the same folder, flushes it and moves it over
// rollwise.ini, so a reader finds either the old file or the whole new one. On any failure the
// temporary file is deleted and why holds the system's reason.
bool Replace(const std::string &folder, const std::string &text, std::string *why) {
  static std::atomic<unsigned> counter{0};
  // The process id plus a per-process counter keeps names apart between concurrent writers, for
  // example ".rollwise.ini.4120.0". CREATE_NEW refuses a leftover file of the same name instead of
  // writing into it.
  const std::string temporary = folder + "\\." + kFileName + "." + std::to_string(::GetCurrentProcessId()) + "." +
                                std::to_string(counter++);
  UniqueHandle file(::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
  if (!file) {
    *why = WindowsErrorText(::GetLastError());
    return false;
  }
  DWORD written = 0;
  bool ok = ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size() && ::FlushFileBuffers(file.Get());
  // The handle is closed before the move, because it was opened without sharing and the file could
  // not be renamed while it stays open.
  file.Reset();
  const std::string target = folder + "\\" + kFileName;
  if (ok) ok = ::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    *why = WindowsErrorText(::GetLastError());
    ::DeleteFileA(temporary.c_str());
  }
  return ok;
}

}  // namespace

// where is filled even on failure, so a report can name the intended file. An unreadable file
// gives empty text with why set; a missing file gives empty text and no why.
SettingsText ReadSettingsFile(size_t limit) {
  SettingsText settings;
  const Folder folder = SettingsFolder();
  settings.where = folder.path + "\\" + kFileName;
  if (!folder.why.empty()) {
    settings.why = "no settings folder: " + folder.why;
    return settings;
  }
  if (!ReadText(settings.where, limit, &settings.text, &settings.why)) settings.text.clear();
  return settings;
}

// A read-modify-write under a mutex shared across processes. The current text goes to update, and
// update's result replaces the file.
bool UpdateSettingsFile(size_t limit, const std::function<std::string(const std::string &)> &update,
                        std::string *where, std::string *why) {
  const Folder folder = SettingsFolder();
  *where = folder.path + "\\" + kFileName;
  if (!folder.why.empty()) {
    *why = "no settings folder: " + folder.why;
    return false;
  }
  // One writer at a time, across processes, so no update is lost.
  UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, "Local\\rollwise-settings"));
  // A wait that ends with WAIT_ABANDONED still owns the mutex, so only a time-out is treated as
  // being refused.
  if (!mutex || ::WaitForSingleObject(mutex.Get(), 10000) == WAIT_TIMEOUT) {
    *why = "another process holds the settings file";
    return false;
  }
  std::string text, unread;
  // A read failure is not reported here; update then starts from empty text.
  if (!ReadText(*where, limit, &text, &unread)) text.clear();
  const bool replaced = Replace(folder.path, update(text), why);
  ::ReleaseMutex(mutex.Get());
  return replaced;
}

}  // namespace rw
