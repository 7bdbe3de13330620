/*
 * Opens a printer's device node from a bare name or a path.
 */
#include "port/posix/lpt_io_posix.h"

#include "port/posix/device_tree_posix.h"

namespace rw {

bool VqLptIO_posix::OpenDefault(const char *name) {
  ClearFlags();
  return OpenNode(DeviceNodePath(name), 0);
}

}  // namespace rw
