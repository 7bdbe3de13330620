/* A page-mode ticket written into a hex generator: a centred title, a line
 * flush right, a barcode and a QR code placed by their size, and a box. */
#include <stdio.h>
#include <rollwise.h>

static int ok = 1;
static void check(int result, const char *what) {
  if (result != 1) {
    fprintf(stderr, "page_hex: %s failed: %s\n", what, rollwise_last_error_message());
    ok = 0;
  }
}

int main(void) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(65536);
  if (h == NULL) {
    fprintf(stderr, "page_hex: cannot open the collecting port: %s\n", rollwise_last_error_message());
    return 1;
  }

  /* A 576-dot wide area, 400 dots high; objects placed by dots or against
   * the area's start, centre or far edge. */
  check(JX_Page_SelectPageModeEx(h, 203, 203, 0, 0, 576, 400), "page mode");
  check(JX_Page_DrawBox(h, 0, 0, 576, 400, 3, ROLLWISE_COLOUR_BLACK), "frame");
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_2X, ROLLWISE_TEXT_SCALE_2X), "large text");
  check(JX_Page_DrawText(h, ROLLWISE_PAGE_CENTRE, 16, "ADMIT ONE"), "title");
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X), "normal text");
  check(JX_Page_DrawTextInUTF8(h, ROLLWISE_PAGE_END, 80, u"Row 12 Seat 7 "), "seat");
  /* 12345678 in code set C: one byte per pair of digits. */
  check(JX_Page_DrawBarcode(h, 24, 140, ROLLWISE_POS_BARCODE_CODE128, ROLLWISE_POS_CODE128_SET_C "\x0c\x22\x38\x4e"),
        "barcode");
  check(JX_Page_DrawQRCode(h, ROLLWISE_PAGE_END, 140, 3, ROLLWISE_POS_QR_LEVEL_M, "TICKET-12-7"), "QR code");
  check(JX_Page_PrintPage(h), "print");
  check(JX_Page_ExitPageMode(h), "standard mode");

  fputs(JX_Port_GetHexCmdGeneratorDataPointer(h), stdout);
  JX_Port_Close(h);
  return ok ? 0 : 1;
}
