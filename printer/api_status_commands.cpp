// Commands that reset the printer's state: its buffer, its error, and the
// label position adjustment.
#include <cmath>
#include <cstdint>

#include "printer/printer_state.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

namespace {

// The low byte of `value` truncated toward zero, as the int conversion
// gives it, but defined for every double (NaN and huge values included).
uint8_t LowByteOfTruncation(double value) {
  double t = std::trunc(value);
  if (!std::isfinite(t)) return 0;
  return static_cast<uint8_t>(static_cast<int>(std::fmod(t, 256.0)) & 0xFF);
}

}  // namespace

int JX_Printer_ClearPrinterBuffer(JX_HANDLE handle) {
  return WithHandle(handle, 0, [](Handle &h) {
    static const uint8_t bytes[] = {0x10, 0x05, 0xFF, 0x01, 0x02};
    return WriteCommand(h, bytes) ? 1 : 0;
  });
}

int JX_Printer_ClearPrinterError(JX_HANDLE handle) {
  return WithHandle(handle, 0, [](Handle &h) {
    uint8_t bytes[64] = {0x10, 0x05, 0x01};  // the rest stays 00
    return WriteCommand(h, bytes) ? 1 : 0;
  });
}

int JX_Printer_SetPrinterLabelPositionAdjustmentInfo(JX_HANDLE handle, double a, double b) {
  return WithHandle(handle, 0, [&](Handle &h) {
    int third;
    {
      std::lock_guard lock(h.statusLock);
      third = h.status.resolution[2];
    }
    const uint8_t ta = LowByteOfTruncation(a * third), tb = LowByteOfTruncation(b * third);
    const uint8_t bytes[] = {0x1F, 0x28, 0x4C, 0x04, 0x00, 0x53, tb, ta, static_cast<uint8_t>(0x53 ^ ta ^ tb)};
    return WriteCommand(h, bytes) ? 1 : 0;
  });
}
