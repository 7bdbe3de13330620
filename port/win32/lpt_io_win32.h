// A printer on a parallel port (CreateFile on "LPTn"): write-only.
#pragma once

#include "port/lpt_io.h"
#include "port/win32/device_node_io_win32.h"

namespace rw {

class VqLptIO_win32 : public DeviceNodeIO_win32, public VqLptIO {
 public:
  bool OpenDefault(const char *name) override;
};

}  // namespace rw
