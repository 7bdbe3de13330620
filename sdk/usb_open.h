// Building a handle around a USB printer, shared by the port and the
// maintenance opens. The name is tried in turn as a device path (or the
// path remembered for it), as "VID:0x....,PID:0x....[,MI:..]", and as a
// product and serial number; the path a name led to is remembered for the
// next open. Every write to the printer is padded with zeros to whole
// 64-byte packets.
#pragma once

namespace rw {

// The registered token, or null with the reason recorded. `announced` for
// JX_Port_OpenUsb, which gives the handle the automatic close and then
// calls FinishPortOpen.
void *OpenUsbHandle(const char *name, int statusPushMode, bool announced = false);

}  // namespace rw
