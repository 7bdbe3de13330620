// Building a handle around a serial port, shared by the port and the
// maintenance opens.
#pragma once

namespace rw {

struct SerialSettings {
  const char *name = nullptr;
  int baudRate = 9600, dataBits = 8, parity = 0, stopBits = 0, flowControl = 0;
};

// The registered token, or null. `announced` for JX_Port_OpenCom, which
// gives the handle the automatic close and then calls FinishPortOpen.
void *OpenSerialHandle(const SerialSettings &settings, int statusPushMode, bool announced = false);

}  // namespace rw
