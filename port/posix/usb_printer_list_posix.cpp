/*
 * Builds descriptions of the usblp printer interfaces from sysfs. ListUsbPrinters walks the lpN
 * entries of the usbmisc class, and UsbPrinterAt checks that a path names one of them; both use
 * Describe. Describe resolves an entry's device link to the interface folder, takes that folder's
 * parent as the USB device, and reads the identifiers, class bytes and strings from those folders.
 * An entry whose vendor, product or needed interface number cannot be parsed as hexadecimal is
 * dropped; missing class bytes become 0.
 */
#include "port/posix/usb_printer_list_posix.h"

#include <filesystem>
#include <system_error>

#include "base/debug_channel.h"
#include "port/hex_digits.h"

namespace rw {
namespace {

constexpr const char *kUsbClass = "usbmisc";
constexpr const char *kUnitPrefix = "lp";

std::string NodeOf(const std::string &unit) { return DevRoot() + "/usb/" + unit; }

std::optional<unsigned> HexAttribute(const std::filesystem::path &folder, const char *name, size_t digits) {
  auto text = ReadAttribute((folder / name).string(), digits);
  // A missing attribute, or one that does not parse as that many hex digits, yields nothing.
  return text ? ParseHexDigits(*text, digits) : std::nullopt;
}

// bNumInterfaces is written right-aligned in two places (" 2").
int InterfaceCount(const std::filesystem::path &device) {
  auto text = ReadAttribute((device / "bNumInterfaces").string(), 3);
  // Unreadable text counts as one interface, and so does any character other than a space or a
  // digit: " 2" gives 2, while "2x" gives 1.
  if (!text) return 1;
  int n = 0;
  for (char c : *text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return 1;
    n = n * 10 + (c - '0');
  }
  // Text made only of spaces gives 0, which, like 1, leaves the interface number unread.
  return n;
}

void Skip(const std::string &unit, const char *what) {
  DebugPrint("usb: %s left out: its %s is not what sysfs writes\n", unit.c_str(), what);
}

// The interface of one lpN, or nothing when sysfs does not describe it
// well enough to open it by name.
std::optional<UsbPrinterInterface> Describe(const std::string &unit) {
  UsbPrinterInterface p;
  p.devicePath = NodeOf(unit);
  // A path longer than the interface can hold drops the entry.
  if (p.devicePath.size() > UsbPrinterInterface::kPathLimit) {
    Skip(unit, "device path length");
    return std::nullopt;
  }
  std::error_code error;
  // canonical follows the device link to the real interface folder; if that fails, the entry is
  // dropped with no diagnostic line.
  const auto interface = std::filesystem::canonical(SysfsRoot() + "/class/" + kUsbClass + "/" + unit + "/device", error);
  if (error) return std::nullopt;
  const auto device = interface.parent_path();

  auto vendor = HexAttribute(device, "idVendor", 4), product = HexAttribute(device, "idProduct", 4);
  if (!vendor || !product) {
    Skip(unit, "idVendor or idProduct");
    return std::nullopt;
  }
  p.vendorId = static_cast<uint16_t>(*vendor);
  p.productId = static_cast<uint16_t>(*product);
  // The interface number is read only for a composite device; otherwise interfaceNumber keeps the
  // default that UsbPrinterInterface gives it.
  if (InterfaceCount(device) > 1) {
    auto number = HexAttribute(interface, "bInterfaceNumber", 2);
    if (!number) {
      Skip(unit, "bInterfaceNumber");
      return std::nullopt;
    }
    p.interfaceNumber = static_cast<int>(*number);
  }
  p.deviceClass = static_cast<uint8_t>(HexAttribute(device, "bDeviceClass", 2).value_or(0));
  p.deviceSubClass = static_cast<uint8_t>(HexAttribute(device, "bDeviceSubClass", 2).value_or(0));
  p.deviceProtocol = static_cast<uint8_t>(HexAttribute(device, "bDeviceProtocol", 2).value_or(0));
  const size_t limit = UsbPrinterInterface::kStringLimit;
  p.manufacturer = ReadTextAttribute((device / "manufacturer").string(), limit);
  p.product = ReadTextAttribute((device / "product").string(), limit);
  p.serialNumber = ReadTextAttribute((device / "serial").string(), limit);
  // The driver key is the name of the device folder, cut to the string limit.
  p.driverKey = device.filename().string().substr(0, limit);
  return p;
}

}  // namespace

std::vector<UsbPrinterInterface> ListUsbPrinters(TreeFailure *failure) {
  std::vector<UsbPrinterInterface> printers;
  for (const std::string &unit : ClassEntries(kUsbClass, {kUnitPrefix}, failure)) {
    // Once the limit is reached, the units after it are not examined at all.
    if (printers.size() >= kUsbDeviceListLimit) break;
    // A unit whose node under /dev is missing is skipped without a diagnostic line.
    if (!NodeExists(NodeOf(unit))) continue;
    if (auto p = Describe(unit)) printers.push_back(std::move(*p));
  }
  return printers;
}

std::optional<UsbPrinterInterface> UsbPrinterAt(const std::string &devicePath) {
  const std::string folder = DevRoot() + "/usb/";
  // The path must begin with DevRoot() followed by "/usb/".
  if (devicePath.compare(0, folder.size(), folder) != 0) return std::nullopt;
  const std::string unit = devicePath.substr(folder.size());
  // The unit must be "lp" followed by digits only: "lp0" passes, "lp" and "lp0a" do not.
  if (unit.size() <= 2 || unit.compare(0, 2, kUnitPrefix) != 0 ||
      unit.find_first_not_of("0123456789", 2) != std::string::npos)
    return std::nullopt;
  return Describe(unit);
}

}  // namespace rw
