// A USB printer interface as the system describes it, and the names that
// open one: its device path; "VID:0x0483,PID:0x5720" (with ",MI:01" for
// the printer interface of a composite device); "product\serial" (",MI:01"
// likewise); or a text that begins with its product string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rw {

struct UsbPrinterInterface {
  // What the strings and the device path may hold, in bytes.
  static constexpr size_t kStringLimit = 255;
  static constexpr size_t kPathLimit = 259;

  uint8_t deviceClass = 0, deviceSubClass = 0, deviceProtocol = 0;
  uint16_t vendorId = 0, productId = 0;
  // The printer interface's number on a device with several interfaces;
  // -1 on a device with one.
  int interfaceNumber = -1;
  std::string manufacturer, product, serialNumber;  // empty when the device has none
  std::string driverKey;   // the device's name in the system's device tree
  std::string devicePath;  // what is opened to print
};

// The most interfaces a device list holds.
constexpr size_t kUsbDeviceListLimit = 256;

struct UsbIdentifiers {
  uint16_t vendorId = 0, productId = 0;
  int interfaceNumber = -1;  // -1: any interface
};

// "VID:0x%04X,PID:0x%04X" (21 characters) or the same with ",MI:%02d" (27);
// hexadecimal digits in either case. Nothing for any other text.
std::optional<UsbIdentifiers> ParseUsbIdentifiers(std::string_view name);
// The identifier name an interface is listed under.
std::string UsbIdentifierName(const UsbPrinterInterface &printer);
bool MatchesIdentifiers(const UsbPrinterInterface &printer, const UsbIdentifiers &wanted);

// "product\serial", with ",MI:%02d" for an interface of a composite device.
std::string UsbProductSerialKey(const UsbPrinterInterface &printer);
// The interface a product name picks: the last whose product and serial
// key is the name, else the last whose product string begins the name.
// Interfaces without a product string are never picked.
const UsbPrinterInterface *PickByProduct(const std::vector<UsbPrinterInterface> &printers, std::string_view name);

// Whether `name` still picks this interface in its own form (identifiers,
// or product and serial): a device path remembered for the name is only
// trusted while it does.
bool NameFitsInterface(std::string_view name, const UsbPrinterInterface &printer);

}  // namespace rw
