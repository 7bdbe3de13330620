/*
 * Turns Windows error codes into text. WindowsErrorText asks FormatMessage for the system sentence
 * and trims its ending. SystemErrorText copies that sentence into a per-thread buffer and returns
 * it as a C string. The other two functions read and clear the thread's last-error value.
 */
#include "port/win32/windows_error_win32.h"

#include <windows.h>

#include <cstdio>

#include "port/system_error.h"

namespace rw {

std::string WindowsErrorText(unsigned long error) {
  char text[512];
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  // When FormatMessage fails, or returns only line ends, spaces and dots, n ends at 0 and only the
  // number is given.
  if (n == 0) return "Windows error " + std::to_string(error);
  return std::string(text, n) + " (error " + std::to_string(error) + ")";
}

int LastSystemError() noexcept { return static_cast<int>(::GetLastError()); }

void ClearSystemError() noexcept { ::SetLastError(0); }

const char *SystemErrorText(int error) noexcept {
  thread_local char text[512];
  try {
    // An exception while building the string, such as a failed allocation, falls back to the bare
    // number so the function stays noexcept.
    std::snprintf(text, sizeof text, "%s", WindowsErrorText(static_cast<unsigned long>(error)).c_str());
  } catch (...) {
    std::snprintf(text, sizeof text, "Windows error %d", error);
  }
  return text;
}

}  // namespace rw
