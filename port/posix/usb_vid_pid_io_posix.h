// A USB printer opened by vendor and product identifiers: the first
// printer interface that has them (and the interface number, when asked).
#pragma once

#include "port/posix/device_node_io_posix.h"
#include "port/usb_io.h"

namespace rw {

class VqUsbBaseOnVidPidIO_posix : public DeviceNodeIO_posix, public VqUsbBaseOnVidPidIO {
 public:
  using VqUsbBaseOnVidPidIO::OpenVidPid;
  bool OpenVidPid(uint16_t vendorId, uint16_t productId, int interfaceNumber) override;
};

}  // namespace rw
