/*
 * Opens a USB printer chosen by its product and serial strings. It lists the interfaces, prints
 * them when diagnostics are on, and picks one with PickByProduct. It opens that interface's node,
 * or else tries the given name as a path. The path that opened is kept in devicePath_.
 */
#include "port/posix/usb_product_serial_io_posix.h"

#include "base/debug_channel.h"
#include "port/posix/usb_io_posix.h"
#include "port/posix/usb_printer_list_posix.h"

namespace rw {
namespace {

// The device list as the diagnostics show it, one field a line.
void Show(const std::vector<UsbPrinterInterface> &printers) {
  // When diagnostics are off, none of the formatting work is done.
  if (!DebugEnabled()) return;
  for (const auto &p : printers) {
    DebugPrint("bDeviceClass %d\nbDeviceSubClass %d\nbDeviceProtocol %d\nidVendor %d\nidProduct %d\n", p.deviceClass,
               p.deviceSubClass, p.deviceProtocol, p.vendorId, p.productId);
    DebugPrint("szManufacturer %s\nszProduct %s\nszSerialNumber %s\nszDriverKey %s\nszDevicePath %s\n\n",
               p.manufacturer.c_str(), p.product.c_str(), p.serialNumber.c_str(), p.driverKey.c_str(),
               p.devicePath.c_str());
  }
}

}  // namespace

bool VqUsbProductSerialNumberIO_posix::OpenDefault(const char *name) {
  ClearFlags();
  const std::string wanted = name ? name : "";
  const std::vector<UsbPrinterInterface> printers = ListUsbPrinters();
  Show(printers);
  const UsbPrinterInterface *picked = PickByProduct(printers, wanted);
  Emit("Opening... " + wanted + "\r\n");
  // Without a match the name itself may still be a node.
  const std::string path = picked ? picked->devicePath : wanted;
  const bool opened = OpenNode(path, kUsbReadChunk);
  // The no-match reason is set only when nothing matched and the name did not open as a node
  // either; a matched interface that fails to open gets no reason here.
  if (!opened && picked == nullptr) SetOpenFailure("no USB printer's product and serial number match");
  Emit((opened ? "Open success. " : "Open failed. ") + wanted + "\r\n");
  // devicePath_ changes only on success, so a failed open keeps the previous path.
  if (opened) devicePath_ = path;
  return opened;
}

}  // namespace rw
