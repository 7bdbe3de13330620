/*
 * Opens a USB printer node by the path it is given, announcing the attempt and its outcome through
 * Emit.
 */
#include "port/posix/usb_io_posix.h"

namespace rw {

bool VqUsbIO_posix::OpenDefault(const char *path) {
  ClearFlags();
  const std::string p = path ? path : "";
  Emit("Opening... " + p + "\r\n");
  const bool opened = OpenNode(p, kUsbReadChunk);
  Emit((opened ? "Open success. " : "Open failed. ") + p + "\r\n");
  return opened;
}

}  // namespace rw
