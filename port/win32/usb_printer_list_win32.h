// The USB printer interfaces Windows knows: the present interfaces of the
// USB printer class (GUID_DEVINTERFACE_USBPRINT) from SetupAPI. Vendor and
// product identifiers and the interface number come from the device
// instance path ("USB\VID_0483&PID_5720&MI_01\..."), the serial number is
// its last part when the device has one, and the product string is the
// name the bus reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port/usb_printer.h"

namespace rw {

// The list, in SetupAPI's order, at most kUsbDeviceListLimit; `failure`
// (optional) receives why the list could not be read.
std::vector<UsbPrinterInterface> ListUsbPrinters(std::string *failure = nullptr);
std::optional<UsbPrinterInterface> UsbPrinterAt(const std::string &devicePath);

// Reads identifiers from an instance or interface path; false when it has
// none. Exposed for tests: the texts are what Windows writes.
bool ParseUsbInstancePath(const std::string &path, UsbPrinterInterface *printer);

}  // namespace rw
