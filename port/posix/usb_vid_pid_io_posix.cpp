/*
 * Opens the node of the first listed USB printer interface that MatchesIdentifiers accepts, and
 * names the wanted identifiers in the progress line and the failure reason.
 */
#include "port/posix/usb_vid_pid_io_posix.h"

#include <cstdio>

#include "port/posix/usb_io_posix.h"
#include "port/posix/usb_printer_list_posix.h"

namespace rw {

bool VqUsbBaseOnVidPidIO_posix::OpenVidPid(uint16_t vendorId, uint16_t productId, int interfaceNumber) {
  ClearFlags();
  char wanted[64];
  // The progress text always carries MI, even -1: "VID:0x1234,PID:0x0001,MI:-1".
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
  // An empty path means nothing matched, and OpenNode is not called.
  const bool opened = !path.empty() && OpenNode(path, kUsbReadChunk);
  if (path.empty()) {
    // Without an interface number any interface of the device would do.
    if (interfaceNumber < 0) std::snprintf(wanted, sizeof wanted, "VID:0x%04X,PID:0x%04X", vendorId, productId);
    // The reason is set only when nothing matched, not when a matched node fails to open.
    SetOpenFailure(std::string("no USB printer interface has ") + wanted);
  }
  // Unlike the opening line, this one names the path, which is empty when nothing matched.
  Emit((opened ? "Open success. " : "Open failed. ") + path + "\r\n");
  if (opened) devicePath_ = path;
  return opened;
}

}  // namespace rw
