// Port lists from the library's enumeration functions.
#include <array>

#include "tool/library_enumeration.h"

namespace {

// Fixed size of the buffer the library fills with zero-terminated names.
constexpr int kListBytes = 4096;

template <class Enumerate>
QStringList List(Enumerate enumerate) {
  std::array<char, kListBytes> buffer{};
  const int count = enumerate(buffer.data(), kListBytes, nullptr);
  // The buffer starts zero-filled, so bytes the library leaves untouched read as terminators; a
  // non-positive count or an empty first name gives no list.
  if (count <= 0 || buffer[0] == '\0') return {};
  return ParsePortList(buffer.data(), buffer.size());
}

}  // namespace

QStringList ListSerialPorts() { return List(JX_Port_EnumCom); }
QStringList ListUsbPorts() { return List(JX_Port_EnumUsb); }
