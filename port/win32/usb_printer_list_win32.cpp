/*
 * Lists the present interfaces of the USB printer class through SetupAPI. For each one it reads
 * the device path and the instance id, parses vendor, product and interface numbers from that id,
 * and reads the bus-reported product name, the manufacturer and a serial number taken from the id.
 * Interfaces whose detail cannot be read, whose path is too long or whose id lacks VID_ and PID_
 * fields are skipped. UsbPrinterAt builds the list again and compares paths without regard to
 * case.
 */
#include "port/win32/usb_printer_list_win32.h"

#include <windows.h>
#include <initguid.h>
#include <devpkey.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/debug_channel.h"
#include "port/hex_digits.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

// The USB printer class's interface (usbprint.sys), as the DDK names it.
DEFINE_GUID(GUID_DEVINTERFACE_USBPRINT, 0x28d78fad, 0x5a12, 0x11d1, 0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2);

// Owns the device information set and destroys it on every return from ListUsbPrinters, but not
// when SetupDiGetClassDevsW itself failed.
struct DeviceInfoList {
  HDEVINFO set;
  ~DeviceInfoList() {
    if (set != INVALID_HANDLE_VALUE) ::SetupDiDestroyDeviceInfoList(set);
  }
};

std::string Upper(std::string text) {
  // Each char goes through unsigned char because std::toupper is undefined for negative values
  // other than EOF, which bytes of 80h and above would give.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The hexadecimal digits after `key` ("VID_"), exactly `digits` of them.
std::optional<unsigned> FieldAfter(const std::string &upper, const char *key, size_t digits) {
  const size_t at = upper.find(key);
  // In "USB\VID_0483&PID_5720", "VID_" is at 4, and 4 + 4 + 4 = 12 fits the 21 characters, so
  // "0483" goes to ParseHexDigits; a key too near the end gives nothing.
  if (at == std::string::npos || at + std::char_traits<char>::length(key) + digits > upper.size()) return std::nullopt;
  return ParseHexDigits(std::string_view(upper).substr(at + std::char_traits<char>::length(key), digits), digits);
}

std::string Utf8(const wchar_t *text, size_t limit) {
  char out[UsbPrinterInterface::kStringLimit * 4 + 1];
  // With a length of -1 the count includes the terminating NUL, hence n - 1; a failed conversion
  // gives an empty string, and the result is cut to `limit` bytes.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  std::string s = n > 0 ? std::string(out, static_cast<size_t>(n - 1)) : std::string();
  if (s.size() > limit) s.resize(limit);
  return s;
}

std::string Property(HDEVINFO set, SP_DEVINFO_DATA *device, const DEVPROPKEY &key) {
  DEVPROPTYPE type = 0;
  wchar_t text[UsbPrinterInterface::kStringLimit + 1] = {};
  // Passing two bytes less than the buffer keeps the last wide character zero, so the text stays
  // terminated; a failed read or a non-string property gives an empty string.
  if (!::SetupDiGetDevicePropertyW(set, device, &key, &type, reinterpret_cast<BYTE *>(text), sizeof text - 2, nullptr,
                                   0) ||
      type != DEVPROP_TYPE_STRING)
    return {};
  return Utf8(text, UsbPrinterInterface::kStringLimit);
}

}  // namespace

bool ParseUsbInstancePath(const std::string &path, UsbPrinterInterface *printer) {
  const std::string upper = Upper(path);
  auto vid = FieldAfter(upper, "VID_", 4), pid = FieldAfter(upper, "PID_", 4);
  if (!vid || !pid) return false;
  printer->vendorId = static_cast<uint16_t>(*vid);
  printer->productId = static_cast<uint16_t>(*pid);
  auto mi = FieldAfter(upper, "MI_", 2);
  // An instance path with no MI_ field, as a single-interface device has, gets interface number
  // -1.
  printer->interfaceNumber = mi ? static_cast<int>(*mi) : -1;
  return true;
}

std::vector<UsbPrinterInterface> ListUsbPrinters(std::string *failure) {
  std::vector<UsbPrinterInterface> printers;
  DeviceInfoList list{::SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                             DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)};
  if (list.set == INVALID_HANDLE_VALUE) {
    if (failure) *failure = "the USB printer class: " + WindowsErrorText(::GetLastError());
    return printers;
  }
  // The loop ends when enumeration fails past the last interface, or when the list reaches
  // kUsbDeviceListLimit.
  for (DWORD index = 0; printers.size() < kUsbDeviceListLimit; ++index) {
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    if (!::SetupDiEnumDeviceInterfaces(list.set, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &itf)) break;
    DWORD needed = 0;
    ::SetupDiGetDeviceInterfaceDetailA(list.set, &itf, nullptr, 0, &needed, nullptr);
    if (needed == 0 || needed > 4096) continue;
    auto storage = std::make_unique<char[]>(needed);
    auto *detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A *>(storage.get());
    // cbSize must be the size of the fixed structure, not of the whole buffer, as SetupAPI
    // requires.
    detail->cbSize = sizeof *detail;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!::SetupDiGetDeviceInterfaceDetailA(list.set, &itf, detail, needed, nullptr, &device)) continue;
    UsbPrinterInterface p;
    p.devicePath = detail->DevicePath;
    if (p.devicePath.size() > UsbPrinterInterface::kPathLimit) continue;
    char instance[512] = {};
    if (!::SetupDiGetDeviceInstanceIdA(list.set, &device, instance, sizeof instance, nullptr) ||
        !ParseUsbInstancePath(instance, &p)) {
      DebugPrint("usb: %s left out: no identifiers in its instance path\n", p.devicePath.c_str());
      continue;
    }
    // driverKey takes the full instance id, and deviceClass is always 0 here.
    p.driverKey = instance;
    p.deviceClass = 0;
    p.product = Property(list.set, &device, DEVPKEY_Device_BusReportedDeviceDesc);
    p.manufacturer = Property(list.set, &device, DEVPKEY_Device_Manufacturer);
    // A device with a serial number has it as the last part of its instance
    // path; Windows makes up one with '&' in it for a device without.
    const std::string id = instance;
    const size_t slash = id.rfind('\\');
    // "USB\VID_0483&PID_5720\ABC123" gives the serial "ABC123", while a last part such as
    // "6&1A&0&1" has '&' and gives none.
    if (slash != std::string::npos && id.find('&', slash) == std::string::npos)
      p.serialNumber = id.substr(slash + 1, UsbPrinterInterface::kStringLimit);
    printers.push_back(std::move(p));
  }
  return printers;
}

std::optional<UsbPrinterInterface> UsbPrinterAt(const std::string &devicePath) {
  const std::string wanted = Upper(devicePath);
  for (auto &p : ListUsbPrinters())
    if (Upper(p.devicePath) == wanted) return p;
  return std::nullopt;
}

}  // namespace rw
