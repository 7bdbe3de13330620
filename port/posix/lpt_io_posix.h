// A parallel printer on its device node (/dev/lpN): written to, never read.
#pragma once

#include "port/lpt_io.h"
#include "port/posix/device_node_io_posix.h"

namespace rw {

class VqLptIO_posix : public DeviceNodeIO_posix, public VqLptIO {
 public:
  // A name without '/' is a node of the device folder ("lp0").
  bool OpenDefault(const char *name) override;
};

}  // namespace rw
