/*
 * Opens a serial port with the given settings inside the shared open sequence; only after OpenCom
 * succeeds does the port move into the handle and the settings go into its parameters, with a null
 * name kept as an empty string.
 */
#include "sdk/serial_open.h"

#include <memory>

#include "port/platform_ports.h"
#include "sdk/open_sequence.h"

namespace rw {

void *OpenSerialHandle(const SerialSettings &s, int statusPushMode, bool announced) {
  auto openPort = [&](Handle &h) {
    auto port = NewComIO();
    if (!port->OpenCom(s.name, s.baudRate, s.dataBits, s.parity, s.stopBits, s.flowControl)) return false;
    h.port = std::move(port);
    h.params.comName = s.name ? s.name : "";
    h.params.baudRate = s.baudRate;
    h.params.dataBits = s.dataBits;
    h.params.parity = s.parity;
    h.params.stopBits = s.stopBits;
    h.params.flowControl = s.flowControl;
    return true;
  };
  return RunOpenSequence(
      {.kind = kKindSerial, .statusPushMode = statusPushMode, .announced = announced, .openPort = openPort});
}

}  // namespace rw
