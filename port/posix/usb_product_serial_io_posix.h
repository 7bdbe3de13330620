// A USB printer opened by its product and serial number strings, or by a
// name that begins with its product string.
#pragma once

#include "port/posix/device_node_io_posix.h"
#include "port/usb_io.h"

namespace rw {

class VqUsbProductSerialNumberIO_posix : public DeviceNodeIO_posix, public VqUsbProductSerialNumberIO {
 public:
  bool OpenDefault(const char *name) override;
};

}  // namespace rw
