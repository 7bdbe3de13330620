// A USB printer opened by the device path of its interface (/dev/usb/lpN).
#pragma once

#include "port/posix/device_node_io_posix.h"
#include "port/usb_io.h"

namespace rw {

// What every USB printer port reads at a time: one full-speed packet.
constexpr int kUsbReadChunk = 64;

class VqUsbIO_posix : public DeviceNodeIO_posix, public VqUsbIO {
 public:
  bool OpenDefault(const char *path) override;
};

}  // namespace rw
