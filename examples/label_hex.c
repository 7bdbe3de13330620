/* A 384 x 240-dot shipping label in the label language, written into a hex
 * generator: text, a Code 128 barcode, a QR code, a box and a small picture. */
#include <stdio.h>
#include <rollwise.h>

static int ok = 1;
static void check(int result, const char *what) {
  if (result != 1) {
    fprintf(stderr, "label_hex: %s failed: %s\n", what, rollwise_last_error_message());
    ok = 0;
  }
}

int main(void) {
  JX_HANDLE h = JX_Port_OpenHexCmdGenerator(65536);
  if (h == NULL) {
    fprintf(stderr, "label_hex: cannot open the collecting port: %s\n", rollwise_last_error_message());
    return 1;
  }

  /* A 16 x 16 arrow as 8-bit grey pixels (0 black, 255 white). */
  unsigned char arrow[16 * 16];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) arrow[y * 16 + x] = (x >= 8 - y / 2 && x <= 7 + y / 2) ? 0 : 255;

  check(JX_Label_EnableLabelMode(h), "label mode");
  check(JX_Label_PageBegin(h, 0, 0, 384, 240, ROLLWISE_LABEL_ROTATE_0), "page");
  check(JX_Label_DrawBox(h, 4, 4, 376, 232, 2, ROLLWISE_COLOUR_BLACK), "frame");
  check(JX_Label_DrawText(h, 16, 16, 24, 0, "SHIP TO: Dock 7"), "text");
  check(JX_Label_DrawTextInUTF8(h, 16, 48, 24, 0, u"Caf\u00e9 \u00fcber alles"), "UTF-8 text");
  check(JX_Label_DrawBarcode(h, 16, 90, ROLLWISE_POS_BARCODE_CODE128, ROLLWISE_READABLE_TEXT_BELOW, 2, 60,
                             ROLLWISE_LABEL_ROTATE_0, ROLLWISE_POS_CODE128_SET_B "PKG-0042"), "Code 128");
  /* Version 4 at level M; module size 0 leaves the printer's own. */
  check(JX_Label_DrawQRCode(h, 280, 90, 4, ROLLWISE_POS_QR_LEVEL_M, 0, ROLLWISE_LABEL_ROTATE_0,
                            "https://example.invalid/pkg/42"),
        "QR code");
  check(JX_Label_DrawLine(h, 16, 80, 368, 80, 2, ROLLWISE_COLOUR_BLACK), "rule");
  check(JX_Label_DrawImageFromPixels(h, 344, 16, arrow, sizeof arrow, 16, 16, 16, ROLLWISE_PIXEL_FORMAT_GREY,
                                     ROLLWISE_BINARIZE_MEAN_THRESHOLD, ROLLWISE_COMPRESSION_NONE),
        "picture");
  check(JX_Label_PagePrint(h, 1), "print");
  check(JX_Label_FeedPaperToTearPosition(h), "tear");
  check(JX_Label_DisableLabelMode(h), "standard mode");

  fputs(JX_Port_GetHexCmdGeneratorDataPointer(h), stdout);
  JX_Port_Close(h);
  return ok ? 0 : 1;
}
