// The parallel printers: the lp driver's /sys/class/printer/lpN entries
// that have a node, listed as device paths (/dev/lpN).
#pragma once

#include "port/enumerator.h"
#include "port/posix/device_tree_posix.h"

namespace rw {

class VqLptEnumerator_posix : public TreeListing {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
