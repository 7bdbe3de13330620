// PAPPL device schemes for every printer the SDK opens: socket:// (TCP,
// status push on), usb:// (the usblp driver) and serial:// (with line
// settings). Each open makes one SDK handle; the job code reaches it with
// DeviceHandle().
#pragma once

#include <pappl/pappl.h>
#include <rollwise.h>

namespace printer_app {

// Replaces PAPPL's own socket and USB schemes with the SDK's, adds serial,
// and empties the DNS-SD and SNMP lists, whose printers the SDK does not
// drive. Call once, before the system runs.
void AddDeviceSchemes();

// The SDK handle behind a device opened by these schemes; null for a
// device of another scheme.
JX_HANDLE DeviceHandle(pappl_device_t *device);

// Bytes written to the handle since it was opened (every write: commands,
// pictures and raw data alike).
uint64_t BytesWritten(JX_HANDLE handle);

// The printer's status as the SDK last heard it; false when no status
// packet has come yet.
bool ReadPushedStatus(JX_HANDLE handle, uint64_t *error, uint64_t *info);

// Waits (at most `ms`) for the first status packet of a freshly opened
// handle, so that its status and resolution mean something.
bool WaitForFirstStatus(JX_HANDLE handle, int ms);

}  // namespace printer_app
