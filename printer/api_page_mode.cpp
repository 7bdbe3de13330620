// Page mode: selecting it, its area and direction, printing and clearing the
// page, and the vendor rectangle command for filled and outlined boxes.
#include "printer/page_placement.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

int JX_Page_SelectPageMode(JX_HANDLE handle) { return SendCommand(handle, std::array<uint8_t, 2>{0x1B, 0x4C}); }
int JX_Page_ExitPageMode(JX_HANDLE handle) { return SendCommand(handle, std::array<uint8_t, 2>{0x1B, 0x53}); }
int JX_Page_PrintPage(JX_HANDLE handle) { return SendCommand(handle, std::array<uint8_t, 2>{0x1B, 0x0C}); }
int JX_Page_ClearPage(JX_HANDLE handle) { return SendCommand(handle, std::array<uint8_t, 1>{0x18}); }

// ESC W xL xH yL yH wL wH hL hH
int JX_Page_SetPageArea(JX_HANDLE handle, int x, int y, int width, int height) {
  const std::array<uint8_t, 10> cmd = {0x1B, 0x57, Low8(x), High8(x), Low8(y), High8(y),
                                       Low8(width), High8(width), Low8(height), High8(height)};
  return SendCommandAndRecord(handle, cmd,
                              {{LayoutField::kPageAreaLeft, x},
                               {LayoutField::kPageAreaTop, y},
                               {LayoutField::kPageAreaWidth, width},
                               {LayoutField::kPageAreaHeight, height}});
}

// ESC T n
int JX_Page_SetPageDrawDirection(JX_HANDLE handle, int direction) {
  const std::array<uint8_t, 3> cmd = {0x1B, 0x54, Low8(direction)};
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kPageDrawDirection, direction}});
}

// Every page starts from the layout's initial text and barcode settings, on
// the printer and in the handle alike.
int JX_Page_SelectPageModeEx(JX_HANDLE handle, int unit_x, int unit_y, int x, int y, int width, int height) {
  return JX_Pos_SetMovementUnit(handle, unit_x, unit_y) && JX_Page_SelectPageMode(handle) &&
                 JX_Page_SetPageArea(handle, x, y, width, height) && JX_Page_SetPageDrawDirection(handle, ROLLWISE_PAGE_DIRECTION_LEFT_TO_RIGHT) &&
                 JX_Pos_SetTextLineHeight(handle, 32) && JX_Pos_SetAsciiTextCharRightSpacing(handle, 0) &&
                 JX_Pos_SetKanjiTextCharSpacing(handle, 0, 0) &&
                 JX_Pos_SetTextScale(handle, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X) &&
                 JX_Pos_SetBarcodeUnitWidth(handle, 2) && JX_Pos_SetBarcodeHeight(handle, 60) &&
                 JX_Pos_SetBarcodeReadableTextPosition(handle, ROLLWISE_READABLE_TEXT_BELOW) &&
                 JX_Pos_SetBarcodeReadableTextFontType(handle, ROLLWISE_FONT_A)
             ? 1
             : 0;
}

namespace {

// 1F 28 52 0A 00 x1 y1 x2 y2 (big-endian) c 01; both corners included.
bool SendRectangle(Handle &h, int x1, int y1, int x2, int y2, int colour) {
  CommandBytes cmd(15);
  cmd.Put({0x1F, 0x28, 0x52, 0x0A, 0x00}).U16BE(x1).U16BE(y1).U16BE(x2).U16BE(y2).Byte(colour).Byte(1);
  return WriteCommand(h, cmd.View());
}

// The far corner of a run of `size` dots from `first`, both included.
int LastDot(int first, int size) { return WrapAdd(first, WrapAdd(size, -1)); }

}  // namespace

int JX_Page_DrawRect(JX_HANDLE handle, int x, int y, int width, int height, int colour) {
  return WithHandle(handle, 0, [&](Handle &h) {
    PagePoint p = PlaceOnPage(PrinterOf(h).layout, x, y, width, height);
    return SendRectangle(h, p.x, p.y, LastDot(p.x, width), LastDot(p.y, height), colour) ? 1 : 0;
  });
}

// An outline of b dots: the outer rectangle in the caller's colour, then the
// inside erased with the opposite colour.
int JX_Page_DrawBox(JX_HANDLE handle, int x, int y, int width, int height, int border, int colour) {
  return WithHandle(handle, 0, [&](Handle &h) {
    PagePoint p = PlaceOnPage(PrinterOf(h).layout, x, y, width, height);
    const int b = border & 0xFF;
    const int x2 = LastDot(p.x, width), y2 = LastDot(p.y, height);
    SendRectangle(h, p.x, p.y, x2, y2, colour);
    const int inner = (colour & 0xFF) == 0 ? 1 : 0;
    return SendRectangle(h, WrapAdd(p.x, b), WrapAdd(p.y, b), WrapAdd(x2, -b), WrapAdd(y2, -b), inner) ? 1 : 0;
  });
}
