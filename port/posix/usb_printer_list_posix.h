// The USB printer interfaces the usblp driver serves, read from sysfs:
// each /sys/class/usbmisc/lpN is one printer interface, its `device` link
// the interface and that folder's parent the USB device with its
// identifiers and strings; the node to open is /dev/usb/lpN.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port/posix/device_tree_posix.h"
#include "port/usb_printer.h"

namespace rw {

// Every printer interface whose node exists, in the order of lpN, at most
// kUsbDeviceListLimit. An interface whose identifiers sysfs gives empty,
// too long or not hexadecimal is left out (with a diagnostic line).
std::vector<UsbPrinterInterface> ListUsbPrinters(TreeFailure *failure = nullptr);

// The interface behind a device path of the /dev/usb/lpN form, when sysfs
// describes it.
std::optional<UsbPrinterInterface> UsbPrinterAt(const std::string &devicePath);

}  // namespace rw
