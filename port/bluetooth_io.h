// Bluetooth serial-port-profile and Bluetooth LE printers. This system has
// no such transport: every open clears the flags and fails, so a handle can
// still be built around one and the entry points behave as they always
// have. A real transport would derive from these.
#pragma once

#include "port/thread_io.h"

namespace rw {

class VqBtSppBaseIO : public virtual VqThreadIO {
 public:
  // The serial port profile's service class.
  static constexpr const char *kSerialPortService = "00001101-0000-1000-8000-00805F9B34FB";
  virtual bool OpenSpp(const char *address, const char *serviceUuid) {
    ClearFlags();
    return false;
  }
  bool OpenDefault(const char *address) { return OpenSpp(address, kSerialPortService); }
};

// What every BLE printer class offers.
class VqBleIO : public virtual VqThreadIO {
 public:
  virtual bool OpenBle(const char *address) {
    ClearFlags();
    return false;
  }
  bool OpenDefault(const char *address) { return OpenBle(address); }
};

class VqBleBaseIO : public VqBleIO {};

// Protocol V2 keeps the times at which its packets were sent.
class VqBleProtoV2IO : public VqBleIO {
 public:
  virtual void ClearPacketSendTimesList() {}
  virtual int GetPacketSendTimesListLength() { return 0; }
  virtual int GetPacketSendTimesListValue(int index, int which) { return 0; }
};

class VqBleProtoV3IO : public VqBleIO {};
class VqBleProtoVAIO : public VqBleIO {};

}  // namespace rw
