// Paper with pre-printed black marks between tickets. Mode and search
// length are vendor configuration commands (US ESC US); finding the mark,
// the position adjustments and the cuts are ESC/POS. The printer keeps all
// of this state itself.
#include <cstdint>

#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// GS ( F 4 0 a m nL nH: m = 1 runs the adjustment backwards, n carries the
// magnitude (its low 16 bits) in the printer's vertical motion unit.
int SendPositionAdjustment(void *handle, uint8_t a, int position) {
  const bool backwards = position < 0;
  const int64_t magnitude = backwards ? -static_cast<int64_t>(position) : position;
  const int n = static_cast<int>(magnitude & 0xFFFF);
  const std::array<uint8_t, 9> cmd = {0x1D, 0x28, 0x46, 0x04, 0x00, a, backwards ? uint8_t{1} : uint8_t{0},
                                      Low8(n), High8(n)};
  return SendCommand(handle, cmd);
}

}  // namespace

int JX_BlackMark_EnableBlackMarkMode(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 8> cmd = {0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x44};
  return SendCommand(handle, cmd);
}

int JX_BlackMark_DisableBlackMarkMode(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 8> cmd = {0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x66};
  return SendCommand(handle, cmd);
}

int JX_BlackMark_SetBlackMarkMaxFindLength(JX_HANDLE handle, int length) {
  const std::array<uint8_t, 9> cmd = {0x1F, 0x1B, 0x1F, 0x81, 0x04, 0x05, 0x06, Low8(length), High8(length)};
  return SendCommand(handle, cmd);
}

int JX_BlackMark_FindNextBlackMark(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x1D, 0x0C};  // GS FF
  return SendCommand(handle, cmd);
}

int JX_BlackMark_SetBlackMarkPaperPrintPosition(JX_HANDLE handle, int position) {
  return SendPositionAdjustment(handle, 0x01, position);  // a = 1: print start position
}

int JX_BlackMark_SetBlackMarkPaperCutPosition(JX_HANDLE handle, int position) {
  return SendPositionAdjustment(handle, 0x02, position);  // a = 2: cutting position
}

int JX_BlackMark_FullCutBlackMarkPaper(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 3> cmd = {0x1D, 0x56, 0x00};  // GS V 0
  return SendCommand(handle, cmd);
}

int JX_BlackMark_HalfCutBlackMarkPaper(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 3> cmd = {0x1D, 0x56, 0x01};  // GS V 1
  return SendCommand(handle, cmd);
}
