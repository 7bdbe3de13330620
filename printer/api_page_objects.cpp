// Page-mode text, barcodes and QR codes: size the object, place it, send the
// two absolute positions, then print it with the receipt command.
#include <algorithm>

#include "imaging/barcode.h"
#include "imaging/qr_render.h"
#include "port/text_encoding.h"
#include "printer/argument_reasons.h"
#include "printer/page_placement.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// Positions then the object, each step only after the one before succeeded.
template <class Print>
int SendPlaced(JX_HANDLE handle, PagePoint p, Print print) {
  // && short-circuits, so if the vertical position fails the print call never runs and the result
  // is 0.
  return JX_Pos_SetHorizontalAbsolutePrintPosition(handle, p.x) &&
                 JX_Pos_SetVerticalAbsolutePrintPosition(handle, p.y) && print()
             ? 1
             : 0;
}

// The baseline sits a fixed offset above the text's bottom edge.
PagePoint PlaceText(JX_HANDLE handle, int x, int y, const std::u16string &units, bool *ok) {
  // Starts from the caller's point. When the handle is not reached, ok is false and callers
  // discard p.
  PagePoint p{x, y};
  *ok = WithHandle(handle, false, [&](Handle &h) {
    const TextLayoutState &layout = PrinterOf(h).layout;
    TextSize size = MeasurePageText(layout, units);
    p = PlaceOnPage(layout, x, y, size.width, size.height);
    // Moves y from the top edge to the baseline: top 40, height 24 and offset 4 give 40 + 20 = 60.
    if (p.y >= 0) p.y = WrapAdd(p.y, WrapAdd(size.height, -layout.Get(LayoutField::kBaselineOffset)));
    return true;
  });
  return p;
}

template <class Print>
int DrawWideText(JX_HANDLE handle, int x, int y, const uint16_t *text, Print print) {
  if (text == nullptr) return NullArgument("text");
  // The UTF-16 units are copied only to measure the text; printing receives the caller's original
  // pointer.
  std::u16string units(reinterpret_cast<const char16_t *>(text), WideLength(text));
  bool ok;
  PagePoint p = PlaceText(handle, x, y, units, &ok);
  if (!ok) return 0;
  return SendPlaced(handle, p, [&] { return print(handle, text); });
}

}  // namespace

int JX_Page_DrawText(JX_HANDLE handle, int x, int y, const char *text) {
  if (text == nullptr) return NullArgument("text");
  bool ok;
  // The text is measured after decoding from the environment's encoding, but printed from the
  // caller's bytes.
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

// The bars' lower edge is the reference row: readable text above the bars
// lies above it, text below them below it.
int JX_Page_DrawBarcode(JX_HANDLE handle, int x, int y, int type, const char *data) {
  if (data == nullptr) return NullArgument("data");
  PagePoint p{x, y};
  bool ok = WithHandle(handle, false, [&](Handle &h) {
    const TextLayoutState &l = PrinterOf(h).layout;
    // The barcode size comes entirely from the layout recorded in the handle, not from the
    // printer.
    const int64_t unit = l.Get(LayoutField::kBarcodeUnitWidth);
    const int64_t barHeight = l.Get(LayoutField::kBarcodeHeight);
    const int position = l.Get(LayoutField::kBarcodeTextPosition);
    static_assert(ROLLWISE_READABLE_TEXT_BOTH == (ROLLWISE_READABLE_TEXT_ABOVE | ROLLWISE_READABLE_TEXT_BELOW));
    const bool above = position & ROLLWISE_READABLE_TEXT_ABOVE, below = position & ROLLWISE_READABLE_TEXT_BELOW;
    // Readable text adds 24 dots for font A and 18 for any other font, once for each side it
    // appears on. For example, bar height 60, font A and text below give 84.
    const int64_t textHeight = l.Get(LayoutField::kBarcodeTextFont) == ROLLWISE_FONT_A ? 24 : 18;
    // The width is the unit width times the width at unit one; int64_t keeps the product from
    // overflowing before the clamp.
    const int64_t width = unit * PrinterBarcodeWidthAtUnitOne(type, data);
    const int64_t height = barHeight + textHeight * (int{above} + int{below});
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    p = PlaceOnPage(l, x, y, clamp(width), clamp(height));
    // Moves y to the bars' lower row, below any text above: top 100, bar height 60 and text above
    // at 24 give 100 + 59 + 24 = 183.
    if (p.y >= 0) p.y = clamp(p.y + barHeight - 1 + (above ? textHeight : 0));
    return true;
  });
  if (!ok) return 0;
  return SendPlaced(handle, p, [&] { return JX_Pos_PrintBarcode(handle, type, data); });
}

// y is the symbol's top row.
int JX_Page_DrawQRCode(JX_HANDLE handle, int x, int y, int version, int level, const char *text) {
  if (text == nullptr) return NullArgument("text");
  PagePoint p{x, y};
  bool ok = WithHandle(handle, false, [&](Handle &h) {
    const TextLayoutState &layout = PrinterOf(h).layout;
    const int64_t side =
        int64_t{PageModeQrWidth(text, version, WrapAdd(level, -kPrinterQrLevelOffset))} * layout.Get(LayoutField::kBarcodeUnitWidth);
    const int size = static_cast<int>(std::clamp<int64_t>(side, INT32_MIN, INT32_MAX));
    // The symbol is placed as a square, and y is left at its top row.
    p = PlaceOnPage(layout, x, y, size, size);
    return true;
  });
  if (!ok) return 0;
  // The receipt command gets the caller's level unshifted; only the sizing above uses the shifted
  // value.
  return SendPlaced(handle, p, [&] { return JX_Pos_PrintQRCode(handle, version, level, text); });
}
