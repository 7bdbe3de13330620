// The serial ports Windows lists under HARDWARE\DEVICEMAP\SERIALCOMM: each
// value's data is a port name ("COM3"), listed in the order of the numbers.
#include "port/win32/enumerators_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

int PortNumber(const std::string &name) {
  size_t digits = name.find_first_of("0123456789");
  return digits == std::string::npos ? 0 : std::atoi(name.c_str() + digits);
}

}  // namespace

std::vector<std::string> VqComEnumerator_win32::Entries() {
  failure_.clear();
  std::vector<std::string> ports;
  HKEY key = nullptr;
  LONG r = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key);
  if (r == ERROR_FILE_NOT_FOUND) return ports;  // no serial port at all
  if (r != ERROR_SUCCESS) {
    failure_ = "HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM: " + WindowsErrorText(static_cast<DWORD>(r));
    return ports;
  }
  for (DWORD index = 0; index < 256; ++index) {
    char name[256], data[64];
    DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
    r = ::RegEnumValueA(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE *>(data), &dataSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize] = '\0';
    if (data[0] != '\0') ports.emplace_back(data);
  }
  ::RegCloseKey(key);
  std::stable_sort(ports.begin(), ports.end(),
                   [](const std::string &a, const std::string &b) { return PortNumber(a) < PortNumber(b); });
  return ports;
}

}  // namespace rw
