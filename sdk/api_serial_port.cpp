// The exported serial port functions.
#include "base/last_error.h"
#include "port/com_io.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/open_sequence.h"
#include "sdk/serial_open.h"

using namespace rw;

JX_HANDLE JX_Port_OpenCom(const char *name, int baud_rate, int data_bits, int parity, int stop_bits,
                          int flow_control, int status_push_mode) {
  // Guarded turns any exception from the open into the null handle, so nothing throws across the C
  // boundary.
  return Guarded<void *>(nullptr, [&] {
    // Pushed status packets would be taken for flow control characters.
    if (status_push_mode != 0 && flow_control == kFlowXonXoff) flow_control = kFlowNone;
    // The open runs only for a name that is given and not empty, and success or failure is
    // announced under that name either way.
    return AnnouncedOpen("the serial device name", name, [&] {
      return OpenSerialHandle(SerialSettings{name, baud_rate, data_bits, parity, stop_bits, flow_control},
                              status_push_mode, true);
    });
  });
}

int JX_Port_SetComBaudrate(JX_HANDLE handle, int baud_rate) {
  // Gives 0, with the reason recorded, for a null, stale or closed handle or one that is not
  // serial; the handle stays pinned while the lambda runs.
  return WithHandleOfKind(handle, kKindSerial, 0, [&](Handle &h) {
    auto *com = dynamic_cast<VqComIO *>(h.Active());
    // If the active port is not a VqComIO, the cast gives null and the call gives 0 without asking
    // the port.
    return com && com->SetBaudrate(baud_rate) ? 1 : 0;
  });
}

int JX_Port_GetComFlowControlCTSSignal(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindSerial, -1, [](Handle &h) {
    auto *com = dynamic_cast<VqComIO *>(h.Active());
    // -1 means both a bad handle and a line that cannot be read; only the second case records
    // NOT_SUPPORTED here.
    const int signal = com ? com->GetFlowControlCTSSignal() : -1;
    if (signal < 0) SetLastError(ROLLWISE_E_NOT_SUPPORTED, "the clear-to-send line is not read on this system");
    return signal;
  });
}
