// Printer-wide receipt commands: reset, self-test, cash drawer, buzzer,
// print density and speed.
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

// The layout state is deliberately left alone: it records what the caller
// set, and callers re-send their settings after a reset.
int JX_Pos_ResetPrinter(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x1B, 0x40};  // ESC @
  return SendCommand(handle, cmd);
}

int JX_Pos_PrintSelfTestPage(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x12, 0x54};  // DC2 T
  return SendCommand(handle, cmd);
}

int JX_Pos_KickOutDrawer(JX_HANDLE handle, int drawer, int on_time, int off_time) {
  const std::array<uint8_t, 5> cmd = {0x1B, 0x70, Low8(drawer), Low8(on_time), Low8(off_time)};  // ESC p m t1 t2
  return SendCommand(handle, cmd);
}

// The buzzer counts its duration in tenths of a second.
int JX_Pos_Beep(JX_HANDLE handle, int count, int duration_ms) {
  const std::array<uint8_t, 4> cmd = {0x1B, 0x42, Low8(count), Low8(duration_ms / 100)};  // ESC B n t
  return SendCommand(handle, cmd);
}

int JX_Pos_SetPrintDensity(JX_HANDLE handle, int density) {
  const std::array<uint8_t, 3> cmd = {0x12, 0x23, Low8(density)};  // DC2 # n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetPrintSpeed(JX_HANDLE handle, int speed) {
  const std::array<uint8_t, 7> cmd = {0x1F, 0x28, 0x73, 0x02, 0x00, Low8(speed), High8(speed)};  // US ( s 2 0 sL sH
  return SendCommand(handle, cmd);
}
