// The parallel ports: the DOS device names LPT1 to LPT9 that QueryDosDevice
// knows.
#include <windows.h>

#include "port/win32/enumerators_win32.h"

namespace rw {

std::vector<std::string> VqLptEnumerator_win32::Entries() {
  failure_.clear();
  std::vector<std::string> ports;
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "LPT" + std::to_string(n);
    char target[512];
    if (::QueryDosDeviceA(name.c_str(), target, sizeof target) != 0) ports.push_back(name);
  }
  return ports;
}

}  // namespace rw
