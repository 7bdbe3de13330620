/*
 * Opens a USB printer through OpenNode with 64-byte reads in one of three ways: by the path as
 * given, by the first listed interface whose identifiers match, or by product and serial number.
 * Each way clears the flags first and emits an "Opening..." line and then a success or failure
 * line. The by-identifier and by-product opens keep the path they opened in devicePath_.
 */
#include "port/win32/usb_io_win32.h"

#include <cstdio>

#include "port/win32/usb_printer_list_win32.h"

namespace rw {

bool VqUsbIO_win32::OpenDefault(const char *path) {
  ClearFlags();
  const std::string wanted = path ? path : "";
  Emit("Opening... " + wanted + "\r\n");
  const bool opened = OpenNode(wanted, kUsbReadChunk);
  Emit((opened ? "Open success. " : "Open failed. ") + wanted + "\r\n");
  return opened;
}

bool VqUsbBaseOnVidPidIO_win32::OpenVidPid(uint16_t vendorId, uint16_t productId, int interfaceNumber) {
  ClearFlags();
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "VID:0x%04X,PID:0x%04X,MI:%d", vendorId, productId, interfaceNumber);
  Emit(std::string("Opening... ") + wanted + "\r\n");
  const UsbIdentifiers ids{vendorId, productId, interfaceNumber};
  std::string path;
  for (const auto &p : ListUsbPrinters()) {
    if (MatchesIdentifiers(p, ids)) {
      path = p.devicePath;
      break;
    }
  }
  // OpenNode is not tried at all when no listed interface matched.
  const bool opened = !path.empty() && OpenNode(path, kUsbReadChunk);
  if (path.empty()) {
    // With no interface number the message leaves out the MI part, so it reads
    // "VID:0x0483,PID:0x5720" instead of ending in "MI:-1".
    if (interfaceNumber < 0) std::snprintf(wanted, sizeof wanted, "VID:0x%04X,PID:0x%04X", vendorId, productId);
    SetOpenFailure(std::string("no USB printer interface has ") + wanted);
  }
  Emit((opened ? "Open success. " : "Open failed. ") + path + "\r\n");
  if (opened) devicePath_ = path;
  return opened;
}

bool VqUsbProductSerialNumberIO_win32::OpenDefault(const char *name) {
  ClearFlags();
  const std::string wanted = name ? name : "";
  const std::vector<UsbPrinterInterface> printers = ListUsbPrinters();
  const UsbPrinterInterface *picked = PickByProduct(printers, wanted);
  Emit("Opening... " + wanted + "\r\n");
  // When no printer's product and serial number match, the name itself is tried as a device path.
  const std::string path = picked ? picked->devicePath : wanted;
  const bool opened = OpenNode(path, kUsbReadChunk);
  // When a printer was picked but failed to open, this message is not set, and the failure stays
  // as the open attempt left it.
  if (!opened && picked == nullptr) SetOpenFailure("no USB printer's product and serial number match");
  Emit((opened ? "Open success. " : "Open failed. ") + wanted + "\r\n");
  if (opened) devicePath_ = path;
  return opened;
}

}  // namespace rw
