// Horizontal rule lines drawn by the printer (vendor GS '). One group draws
// one segment on one dot row; the segments of a call go out in one write so
// that no other command can land between the rows of a thick line.
#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// Thicker lines than this are surely a bad argument; refusing them keeps
// a hostile value from asking for gigabytes of command buffer.
constexpr int kMaxLineThickness = 65535;

void PutSegment(CommandBytes &cmd, int x1, int x2) {
  cmd.Put({0x1D, 0x27, 0x01}).U16LE(x1).U16LE(x2);  // GS ' 1 x1L x1H x2L x2H
}

}  // namespace

int JX_Pos_PrintHorizontalLine(JX_HANDLE handle, int x1, int x2) {
  const std::array<uint8_t, 7> cmd = {0x1D, 0x27, 0x01, Low8(x1), High8(x1), Low8(x2), High8(x2)};
  return SendCommand(handle, cmd);
}

int JX_Pos_PrintHorizontalLineSpecifyThickness(JX_HANDLE handle, int x1, int x2, int thickness) {
  if (thickness <= 0 || thickness > kMaxLineThickness)
    return InvalidArgument("thickness is %d; it must be 1 to %d dots", thickness, kMaxLineThickness);
  return WithHandle(handle, 0, [&](Handle &h) {
    CommandBytes cmd(7 * static_cast<size_t>(thickness));
    for (int row = 0; row < thickness; ++row) PutSegment(cmd, x1, x2);
    return WriteCommand(h, cmd.View()) ? 1 : 0;
  });
}

// The segment count is one byte, so only count AND 255 segments are sent;
// the arrays are never read beyond that.
int JX_Pos_PrintMultipleHorizontalLinesAtOneRow(JX_HANDLE handle, int count, const int32_t *starts,
                                                 const int32_t *ends) {
  if (count < 0) return NegativeArgument("count", count);  // the arrays cannot hold a negative number of entries
  if (count != 0 && starts == nullptr) return NullArgument("starts");
  if (count != 0 && ends == nullptr) return NullArgument("ends");
  const int k = count & 0xFF;
  return WithHandle(handle, 0, [&](Handle &h) {
    CommandBytes cmd(3 + 4 * static_cast<size_t>(k));
    cmd.Put({0x1D, 0x27}).Byte(k);  // GS ' k, then k x (startL startH endL endH)
    for (int i = 0; i < k; ++i) cmd.U16LE(starts[i]).U16LE(ends[i]);
    return WriteCommand(h, cmd.View()) ? 1 : 0;
  });
}
