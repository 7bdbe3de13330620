// The identifier names of the USB printer interfaces,
// "VID:0x%04X,PID:0x%04X" with ",MI:%02d" for an interface of a composite
// device, one per interface in the order of their nodes.
#pragma once

#include "port/enumerator.h"
#include "port/posix/device_tree_posix.h"

namespace rw {

class VqUsbVidPidEnumerator_posix : public TreeListing {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
