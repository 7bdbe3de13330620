// Which characters the receipt printer draws for the bytes it gets:
// international set, code table, multi-byte encoding and Kanji mode.
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

int JX_Pos_SetCharacterSet(JX_HANDLE handle, int character_set) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x52, Low8(character_set)};  // ESC R n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetCharacterCodepage(JX_HANDLE handle, int codepage) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x74, Low8(codepage)};  // ESC t n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetMultiByteEncoding(JX_HANDLE handle, int encoding) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x39, Low8(encoding)};  // ESC 9 n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetSingleByteMode(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x1C, 0x2E};  // FS .
  return SendCommand(handle, cmd);
}

int JX_Pos_SetMultiByteMode(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x1C, 0x26};  // FS &
  return SendCommand(handle, cmd);
}
