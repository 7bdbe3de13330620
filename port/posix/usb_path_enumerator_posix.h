// The device paths of the USB printer interfaces (/dev/usb/lpN), in the
// same order as their identifier names.
#pragma once

#include "port/enumerator.h"
#include "port/posix/device_tree_posix.h"

namespace rw {

class VqUsbPathEnumerator_posix : public TreeListing {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
