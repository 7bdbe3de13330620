/* A page-mode ticket written into a hex generator: a centred title, a line
 * flush right, a barcode and a QR code placed by their size, and a box. */
#include <stdio.h>
#include <rollwise.h>

static int ok = 1;
static void check(int result, const char *what) {
  if (result != 1) {
    fprintf(stderr, "page_hex: %s failed\n", what);
    ok = 0;
  }
}

int main(void) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(65536);
  if (h == NULL) return 1;

  /* 576-dot wide area, 400 dots high; -1 start, -2 centre, -3 far edge. */
  check(JX_Page_SelectPageModeEx(h, 203, 203, 0, 0, 576, 400), "page mode");
  check(JX_Page_DrawBox(h, 0, 0, 576, 400, 3, 1), "frame");
  check(JX_Pos_SetTextScale(h, 1, 1), "large text");
  check(JX_Page_DrawText(h, -2, 16, "ADMIT ONE"), "title");
  check(JX_Pos_SetTextScale(h, 0, 0), "normal text");
  check(JX_Page_DrawTextInUTF8(h, -3, 80, u"Row 12 Seat 7 "), "seat");
  check(JX_Page_DrawBarcode(h, 24, 140, 73, "{C\x0c\x22\x38\x4e"), "barcode");
  check(JX_Page_DrawQRCode(h, -3, 140, 3, 2, "TICKET-12-7"), "QR code");
  check(JX_Page_PrintPage(h), "print");
  check(JX_Page_ExitPageMode(h), "standard mode");

  fputs(JX_Port_GetHexCmdGeneratorDataPointer(h), stdout);
  JX_Port_Close(h);
  return ok ? 0 : 1;
}
