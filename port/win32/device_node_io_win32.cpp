/*
 * Opens a device path for exclusive overlapped reading and writing and passes the handle to
 * AdoptHandle. Each step that fails leaves a "path: reason" text for OpenFailure.
 */
#include "port/win32/device_node_io_win32.h"

#include "port/win32/windows_error_win32.h"

namespace rw {

bool DeviceNodeIO_win32::OpenNode(const std::string &path, int readChunk) {
  // This is cleared first, so a successful open leaves OpenFailure empty.
  failure_.clear();
  if (path.empty()) {
    failure_ = "no device path";
    return false;
  }
  SetDeviceName("%.150s", path.c_str());
  // No sharing: nobody else writes to the printer while we hold it.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The code is put back after the message is built, so the caller still finds the open's own
    // error through GetLastError.
    const DWORD error = ::GetLastError();
    failure_ = path + ": " + (error == ERROR_SHARING_VIOLATION ? "in use by another program" : WindowsErrorText(error));
    ::SetLastError(error);
    return false;
  }
  if (!AdoptHandle(h, readChunk)) {
    failure_ = path + ": opened, but its reader could not be started";
    return false;
  }
  return true;
}

}  // namespace rw
