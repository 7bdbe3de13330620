// Receipt paper movement: line and dot feeds and the cutter.
#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

int JX_Pos_FeedLine(JX_HANDLE handle, int lines) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x64, Low8(lines)};  // ESC d n
  return SendCommand(handle, cmd);
}

// ESC J moves at most 255 dots, so a longer feed is a run of full steps and
// then the remainder, which goes out even when it is 0.
int JX_Pos_FeedDot(JX_HANDLE handle, int dots) {
  if (dots < 0) return NegativeArgument("dots", dots);  // ESC J cannot move paper backwards
  return WithHandle(handle, 0, [&](Handle &h) {
    const std::array<uint8_t, 3> fullStep = {0x1B, 0x4A, 0xFF};  // ESC J 255
    for (int i = 0; i < dots / 255; ++i)
      // A lost step would leave the paper short of where the caller thinks
      // it is: give up at once rather than report the feed as done.
      if (!WriteCommand(h, fullStep)) return 0;
    const std::array<uint8_t, 3> rest = {0x1B, 0x4A, Low8(dots % 255)};
    return WriteCommand(h, rest) ? 1 : 0;
  });
}

int JX_Pos_FullCutPaper(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x1B, 0x69};  // ESC i
  return SendCommand(handle, cmd);
}

int JX_Pos_HalfCutPaper(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 2> cmd = {0x1B, 0x6D};  // ESC m
  return SendCommand(handle, cmd);
}

int JX_Pos_FeedAndHalfCutPaper(JX_HANDLE handle) {
  static constexpr std::array<uint8_t, 4> cmd = {0x1D, 0x56, 0x42, 0x00};  // GS V 66 0
  return SendCommand(handle, cmd);
}
