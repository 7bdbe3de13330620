// The receipt every platform prints the same way: text in three encodings,
// a Code 128 barcode, a QR code and an encoded picture. Shared by the
// Windows suite and the identity program (C and C++ alike).
#ifndef ROLLWISE_TEST_RECEIPT_H
#define ROLLWISE_TEST_RECEIPT_H

#include <rollwise.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The name of the first step that failed, or "" when every step went out. */
static inline const char *PrintReceipt(JX_HANDLE h, const unsigned char *picture, int pictureSize) {
#define RECEIPT_STEP(call, name) \
  if ((call) != 1) return name
  RECEIPT_STEP(JX_Pos_ResetPrinter(h), "reset");
  RECEIPT_STEP(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE), "centre");
  RECEIPT_STEP(JX_Pos_PrintRasterImageFromData(h, 128, 0, picture, pictureSize, ROLLWISE_BINARIZE_ERROR_DIFFUSION,
                                               ROLLWISE_COMPRESSION_JBIG),
               "picture");
  RECEIPT_STEP(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_2X, ROLLWISE_TEXT_SCALE_2X), "double size");
  RECEIPT_STEP(JX_Pos_SetMultiByteEncoding(h, ROLLWISE_ENCODING_GBK), "GBK");
  RECEIPT_STEP(JX_Pos_PrintTextInGBK(h, (const uint16_t *)u"\u6EDA\u8F6E\u5C0F\u5E97\n"), "GBK text");
  RECEIPT_STEP(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X), "normal size");
  RECEIPT_STEP(JX_Pos_SetMultiByteEncoding(h, ROLLWISE_ENCODING_UTF8), "UTF-8");
  RECEIPT_STEP(JX_Pos_PrintTextInUTF8(h, (const uint16_t *)u"Caf\u00E9 \u00B7 \u5317\u4EAC\n"), "UTF-8 text");
  RECEIPT_STEP(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_LEFT), "left");
  RECEIPT_STEP(JX_Pos_PrintText(h, "2 x Espresso                               6.40\n"), "item");
  RECEIPT_STEP(JX_Pos_PrintHorizontalLine(h, 0, 575), "rule");
  RECEIPT_STEP(JX_Pos_FeedDot(h, 8), "feed");
  RECEIPT_STEP(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE), "centre");
  RECEIPT_STEP(JX_Pos_SetBarcodeUnitWidth(h, 2), "bar width");
  RECEIPT_STEP(JX_Pos_SetBarcodeHeight(h, 64), "bar height");
  RECEIPT_STEP(JX_Pos_SetBarcodeReadableTextPosition(h, ROLLWISE_READABLE_TEXT_BELOW), "barcode text");
  RECEIPT_STEP(JX_Pos_PrintBarcode_Code128Auto(h, "R-20240518-0042"), "Code 128");
  RECEIPT_STEP(JX_Pos_SetBarcodeUnitWidth(h, 4), "QR module size");
  RECEIPT_STEP(JX_Pos_PrintQRCode(h, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_M, "https://example.com/r/0042"),
               "QR code");
  RECEIPT_STEP(JX_Pos_FeedLine(h, 3), "feed");
  RECEIPT_STEP(JX_Pos_FullCutPaper(h), "cut");
#undef RECEIPT_STEP
  return "";
}

#ifdef __cplusplus
}
#endif

#endif
