// Opening ports for maintenance: no events, no automatic close, and the
// local half of a baud rate change.
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/network_open.h"
#include "sdk/open_sequence.h"
#include "sdk/serial_open.h"
#include "sdk/usb_open.h"

using namespace rw;

JX_HANDLE JX_Proto_OpenCom(const char *name, int baud_rate, int data_bits, int parity, int stop_bits) {
  return Guarded<void *>(nullptr, [&]() -> void * {
    // A null or empty name is refused before any open, and the export returns whatever
    // RefuseUnnamedOpen returns.
    if (name == nullptr || *name == '\0') return RefuseUnnamedOpen("the serial device name", name);
    return OpenSerialHandle(SerialSettings{name, baud_rate, data_bits, parity, stop_bits, 0}, 0);
  });
}

JX_HANDLE JX_Proto_OpenUdp(const char *local_address, int local_port, const char *remote_address, int remote_port) {
  // All four arguments go to OpenUdpHandle unchecked here, and nullptr is the failure value given
  // to Guarded.
  return Guarded<void *>(nullptr, [&] { return OpenUdpHandle(local_address, local_port, remote_address, remote_port); });
}

JX_HANDLE JX_Proto_OpenUsb(const char *name) {
  return Guarded<void *>(nullptr, [&] { return OpenUsbHandle(name, 0); });
}

// Delegates to the port-level setter with the same handle and rate, so the two exports behave
// alike.
int JX_Proto_SetComBaudrate(JX_HANDLE handle, int baud_rate) { return JX_Port_SetComBaudrate(handle, baud_rate); }
