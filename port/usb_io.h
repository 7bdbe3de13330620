// The three ways of opening a USB printer: by its device path, by vendor
// and product identifiers, and by product name and serial number. The
// platform classes find and open the device; the ones here open nothing.
#pragma once

#include <cstdint>
#include <string>

#include "port/thread_io.h"
#include "port/usb_printer.h"

namespace rw {

class VqUsbIO : public virtual VqThreadIO {
 public:
  // Opens the device path of a printer interface.
  virtual bool OpenDefault(const char *path) {
    ClearFlags();
    return false;
  }
};

class VqUsbBaseOnVidPidIO : public virtual VqThreadIO {
 public:
  // The first printer interface with these identifiers; an interface
  // number of -1 takes any interface.
  virtual bool OpenVidPid(uint16_t vendorId, uint16_t productId, int interfaceNumber) {
    ClearFlags();
    return false;
  }
  bool OpenVidPid(uint16_t vendorId, uint16_t productId) { return OpenVidPid(vendorId, productId, -1); }
  // A name of the identifier form; any other text opens nothing.
  bool OpenDefault(const char *name) {
    ClearFlags();
    auto ids = ParseUsbIdentifiers(name ? name : "");
    return ids && OpenVidPid(ids->vendorId, ids->productId, ids->interfaceNumber);
  }
  // The device path the identifiers led to.
  const std::string &DevicePath() const { return devicePath_; }

 protected:
  std::string devicePath_;
};

class VqUsbProductSerialNumberIO : public virtual VqThreadIO {
 public:
  // "product\serial" (with ",MI:%02d"), or a text that begins with a
  // product string.
  virtual bool OpenDefault(const char *name) {
    ClearFlags();
    return false;
  }
  const std::string &DevicePath() const { return devicePath_; }

 protected:
  std::string devicePath_;
};

}  // namespace rw
