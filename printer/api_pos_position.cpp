// Print positions, the print area and the motion unit they are counted in.
// Positions are 16-bit little-endian; a negative relative move travels as
// its 16-bit two's complement.
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

int JX_Pos_SetHorizontalAbsolutePrintPosition(JX_HANDLE handle, int position) {
  const std::array<uint8_t, 4> cmd = {0x1B, 0x24, Low8(position), High8(position)};  // ESC $ nL nH
  return SendCommand(handle, cmd);
}

int JX_Pos_SetHorizontalRelativePrintPosition(JX_HANDLE handle, int offset) {
  const std::array<uint8_t, 4> cmd = {0x1B, 0x5C, Low8(offset), High8(offset)};  // ESC \ nL nH
  return SendCommand(handle, cmd);
}

int JX_Pos_SetVerticalAbsolutePrintPosition(JX_HANDLE handle, int position) {
  const std::array<uint8_t, 4> cmd = {0x1D, 0x24, Low8(position), High8(position)};  // GS $ nL nH
  return SendCommand(handle, cmd);
}

int JX_Pos_SetVerticalRelativePrintPosition(JX_HANDLE handle, int offset) {
  const std::array<uint8_t, 4> cmd = {0x1D, 0x5C, Low8(offset), High8(offset)};  // GS \ nL nH
  return SendCommand(handle, cmd);
}

int JX_Pos_SetPrintAreaLeftMargin(JX_HANDLE handle, int margin) {
  const std::array<uint8_t, 4> cmd = {0x1D, 0x4C, Low8(margin), High8(margin)};  // GS L nL nH
  return SendCommand(handle, cmd);
}

int JX_Pos_SetPrintAreaWidth(JX_HANDLE handle, int width) {
  const std::array<uint8_t, 4> cmd = {0x1D, 0x57, Low8(width), High8(width)};  // GS W nL nH
  return SendCommand(handle, cmd);
}

int JX_Pos_SetMovementUnit(JX_HANDLE handle, int x, int y) {
  const std::array<uint8_t, 4> cmd = {0x1D, 0x50, Low8(x), Low8(y)};  // GS P x y
  return SendCommand(handle, cmd);
}
