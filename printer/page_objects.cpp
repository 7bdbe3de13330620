// Page-mode text, barcodes and QR codes: size the object, place it, send the
// two absolute positions, then print it with the receipt command.
#include "imaging/text_encoding.h"
#include "printer/page_placement.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// Positions then the object, each step only after the one before succeeded.
template <class Print>
int SendPlaced(JX_HANDLE handle, PagePoint p, Print print) {
  return JX_Pos_SetHorizontalAbsolutePrintPosition(handle, p.x) &&
                 JX_Pos_SetVerticalAbsolutePrintPosition(handle, p.y) && print()
             ? 1
             : 0;
}

// The baseline sits a fixed offset above the text's bottom edge.
PagePoint PlaceText(JX_HANDLE handle, int x, int y, const std::u16string &units, bool *ok) {
  PagePoint p{x, y};
  *ok = WithHandle(handle, false, [&](Handle &h) {
    TextSize size = MeasurePageText(h.layout, units);
    p = PlaceOnPage(h.layout, x, y, size.width, size.height);
    if (p.y >= 0) p.y += size.height - h.layout.Get(LayoutField::kBaselineOffset);
    return true;
  });
  return p;
}

template <class Print>
int DrawWideText(JX_HANDLE handle, int x, int y, const uint16_t *text, Print print) {
  if (text == nullptr) return 0;
  std::u16string units(reinterpret_cast<const char16_t *>(text), WideLength(text));
  bool ok;
  PagePoint p = PlaceText(handle, x, y, units, &ok);
  if (!ok) return 0;
  return SendPlaced(handle, p, [&] { return print(handle, text); });
}

}  // namespace

int JX_Page_DrawText(JX_HANDLE handle, int x, int y, const char *text) {
  if (text == nullptr) return 0;
  bool ok;
  PagePoint p = PlaceText(handle, x, y, DecodeEnvironmentText(text), &ok);
  if (!ok) return 0;
  return SendPlaced(handle, p, [&] { return JX_Pos_PrintText(handle, text); });
}

int JX_Page_DrawTextInUTF8(JX_HANDLE handle, int x, int y, const uint16_t *text) {
  return DrawWideText(handle, x, y, text, JX_Pos_PrintTextInUTF8);
}
int JX_Page_DrawTextInGBK(JX_HANDLE handle, int x, int y, const uint16_t *text) {
  return DrawWideText(handle, x, y, text, JX_Pos_PrintTextInGBK);
}
int JX_Page_DrawTextInBIG5(JX_HANDLE handle, int x, int y, const uint16_t *text) {
  return DrawWideText(handle, x, y, text, JX_Pos_PrintTextInBIG5);
}
int JX_Page_DrawTextInShiftJIS(JX_HANDLE handle, int x, int y, const uint16_t *text) {
  return DrawWideText(handle, x, y, text, JX_Pos_PrintTextInShiftJIS);
}
int JX_Page_DrawTextInEUCKR(JX_HANDLE handle, int x, int y, const uint16_t *text) {
  return DrawWideText(handle, x, y, text, JX_Pos_PrintTextInEUCKR);
}
