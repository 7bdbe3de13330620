/* A small shop receipt written into a hex generator: each command the
 * printer would receive is shown as one line of hex. Headers in GBK and
 * UTF-8, bold and double-size lines, a Code 128 barcode, a QR code, a cut. */
#include <stdio.h>
#include <rollwise.h>

/* Cleared by the first failing call and never set again, so the exit status says whether every
   command returned 1; later commands still run and each failure is reported. */
static int ok = 1;
static void check(int result, const char *what) {
  if (result != 1) {
    fprintf(stderr, "receipt_hex: %s failed: %s\n", what, rollwise_last_error_message());
    ok = 0;
  }
}

int main(void) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(16384);
  /* Without a generator nothing can be written, so the program stops before the first command. */
  if (h == NULL) {
    fprintf(stderr, "receipt_hex: no hex generator: %s\n", rollwise_last_error_message());
    return 1;
  }

  /* Each annotation string goes into the generator's output just ahead of the commands it
     describes. */
  JX_Port_WriteHexCmdGeneratorString(h, "; initialise, centre");
  check(JX_Pos_ResetPrinter(h), "reset");
  check(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE), "alignment");

  JX_Port_WriteHexCmdGeneratorString(h, "; shop name in GBK, double width and height");
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_2X, ROLLWISE_TEXT_SCALE_2X), "scale");
  check(JX_Pos_PrintTextInGBK(h, u"\u6EDA\u8F6E\u5C0F\u5E97\n"), "GBK header"); /* 滚轮小店 */
  /* The scale goes back to 1x straight after the header, so the UTF-8 line and the items print at
     normal size. */
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X), "scale");

  JX_Port_WriteHexCmdGeneratorString(h, "; the same shop in UTF-8");
  check(JX_Pos_PrintTextInUTF8(h, u"Rollwise Caf\u00E9\n"), "UTF-8 header");

  JX_Port_WriteHexCmdGeneratorString(h, "; items, left aligned");
  check(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_LEFT), "alignment");
  check(JX_Pos_PrintText(h, "Coffee          2 x 3.20   6.40\n"), "item");
  check(JX_Pos_PrintText(h, "Croissant       1 x 2.10   2.10\n"), "item");
  check(JX_Pos_PrintHorizontalLine(h, 0, 575), "rule");

  JX_Port_WriteHexCmdGeneratorString(h, "; total in bold");
  check(JX_Pos_SetTextBold(h, ROLLWISE_ON), "bold");
  check(JX_Pos_PrintText(h, "TOTAL                      8.50\n"), "total");
  /* Bold covers only the total line. */
  check(JX_Pos_SetTextBold(h, ROLLWISE_OFF), "bold");

  JX_Port_WriteHexCmdGeneratorString(h, "; receipt number as Code 128, then a QR code");
  /* Alignment, height and readable text position are all set before the barcode that uses them;
     the centring also applies to the QR code after it. */
  check(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE), "alignment");
  check(JX_Pos_SetBarcodeHeight(h, 60), "barcode height");
  check(JX_Pos_SetBarcodeReadableTextPosition(h, ROLLWISE_READABLE_TEXT_BELOW), "barcode text");
  check(JX_Pos_PrintBarcode_Code128Auto(h, "R-20240518-0042"), "Code 128");
  check(JX_Pos_PrintQRCode(h, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_M, "https://example.com/r/0042"),
        "QR code");

  JX_Port_WriteHexCmdGeneratorString(h, "; feed and cut");
  check(JX_Pos_FeedLine(h, 3), "feed");
  check(JX_Pos_FullCutPaper(h), "cut");

  /* The text is printed while the handle is still open, before Close. */
  fputs(JX_Port_GetHexCmdGeneratorDataPointer(h), stdout);
  JX_Port_Close(h);
  return ok ? 0 : 1;
}
