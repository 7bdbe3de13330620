// Receipt text appearance: alignment, line height, character spacing, font,
// emphasis, rotation, scale and underline. The setters whose values page
// mode needs for measuring text also record them in the layout state.
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

int JX_Pos_SetAlignment(JX_HANDLE handle, int alignment) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x61, Low8(alignment)};  // ESC a n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetTextLineHeight(JX_HANDLE handle, int dots) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x33, Low8(dots)};  // ESC 3 n
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kLineHeight, dots}});
}

int JX_Pos_SetAsciiTextCharRightSpacing(JX_HANDLE handle, int dots) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x20, Low8(dots)};  // ESC SP n
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kAsciiRightSpacing, dots}});
}

int JX_Pos_SetKanjiTextCharSpacing(JX_HANDLE handle, int left, int right) {
  const std::array<uint8_t, 4> cmd = {0x1C, 0x53, Low8(left), Low8(right)};  // FS S n1 n2
  return SendCommandAndRecord(handle, cmd,
                              {{LayoutField::kKanjiLeftSpacing, left}, {LayoutField::kKanjiRightSpacing, right}});
}

// Character sizes in the layout state stay 12 x 24 and 24 x 24 whatever
// font is chosen: page mode measures with the standard font.
int JX_Pos_SetAsciiTextFontType(JX_HANDLE handle, int font) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x4D, Low8(font)};  // ESC M n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetTextBold(JX_HANDLE handle, int bold) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x45, Low8(bold)};  // ESC E n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetTextRotate(JX_HANDLE handle, int rotate) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x56, Low8(rotate)};  // ESC V n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetTextUpsideDown(JX_HANDLE handle, int upside_down) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x7B, Low8(upside_down)};  // ESC { n
  return SendCommand(handle, cmd);
}

int JX_Pos_SetTextWhiteOnBlack(JX_HANDLE handle, int white_on_black) {
  const std::array<uint8_t, 3> cmd = {0x1D, 0x42, Low8(white_on_black)};  // GS B n
  return SendCommand(handle, cmd);
}

// GS ! keeps the width factor in bits 4-6 and the height factor in bits
// 0-2; larger factors wrap. The record keeps what the caller asked for.
int JX_Pos_SetTextScale(JX_HANDLE handle, int width_scale, int height_scale) {
  const uint8_t s = static_cast<uint8_t>(((width_scale & 7) << 4) | (height_scale & 7));
  const std::array<uint8_t, 3> cmd = {0x1D, 0x21, s};  // GS ! n
  return SendCommandAndRecord(handle, cmd,
                              {{LayoutField::kHorizontalScale, width_scale}, {LayoutField::kVerticalScale, height_scale}});
}

// Single-byte and Kanji characters have separate underline commands; both
// are sent so that mixed text underlines alike.
int JX_Pos_SetTextUnderline(JX_HANDLE handle, int underline) {
  return WithHandle(handle, 0, [&](Handle &h) {
    const std::array<uint8_t, 3> ascii = {0x1B, 0x2D, Low8(underline)};  // ESC - n
    const std::array<uint8_t, 3> kanji = {0x1C, 0x2D, Low8(underline)};  // FS - n
    return WriteCommand(h, ascii) && WriteCommand(h, kanji) ? 1 : 0;
  });
}
