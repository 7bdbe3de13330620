// The serial ports: the /sys/class/tty entries that stand for a device
// (ttyS*, ttyUSB*, ttyACM* with a `device` link) and have a node, listed
// as device paths. The legacy ttyS placeholders the kernel makes for every
// possible 8250 port, on the platform bus, are left out.
#pragma once

#include "port/enumerator.h"
#include "port/posix/device_tree_posix.h"

namespace rw {

class VqComEnumerator_posix : public TreeListing {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
