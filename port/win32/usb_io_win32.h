// The three ways of opening a USB printer on Windows: by the interface path
// SetupAPI lists, by vendor and product identifiers, and by product string
// and serial number.
#pragma once

#include "port/usb_io.h"
#include "port/win32/device_node_io_win32.h"

namespace rw {

// What every USB printer port reads at a time: one full-speed packet.
constexpr int kUsbReadChunk = 64;

class VqUsbIO_win32 : public DeviceNodeIO_win32, public VqUsbIO {
 public:
  bool OpenDefault(const char *path) override;
};

class VqUsbBaseOnVidPidIO_win32 : public DeviceNodeIO_win32, public VqUsbBaseOnVidPidIO {
 public:
  using VqUsbBaseOnVidPidIO::OpenDefault;
  using VqUsbBaseOnVidPidIO::OpenVidPid;
  bool OpenVidPid(uint16_t vendorId, uint16_t productId, int interfaceNumber) override;
};

class VqUsbProductSerialNumberIO_win32 : public DeviceNodeIO_win32, public VqUsbProductSerialNumberIO {
 public:
  bool OpenDefault(const char *name) override;
};

}  // namespace rw
