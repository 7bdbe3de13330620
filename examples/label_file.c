/* A 400 x 240-dot parts label in the label language, written into a capture
 * file: titles in two encodings, a Code 128 barcode, a QR code, a frame, a
 * rule and a white-on-black quantity. Draw it without a printer:
 *
 *   label_file label.bin && rollwise-vprinter --render label.bin --out DIR */
#include <stdio.h>
#include <rollwise.h>

static int ok = 1;
static void check(int result, const char *what) {
  if (result != 1) {
    fprintf(stderr, "label_file: %s failed: %s\n", what, rollwise_last_error_message());
    ok = 0;
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  remove(argv[1]); /* the file port appends */
  JX_HANDLE h = JX_Port_OpenFile(argv[1]);
  if (h == NULL) {
    fprintf(stderr, "label_file: cannot write %s: %s\n", argv[1], rollwise_last_error_message());
    return 1;
  }

  check(JX_Label_EnableLabelMode(h), "label mode");
  check(JX_Label_PageBegin(h, 0, 0, 400, 240, ROLLWISE_LABEL_ROTATE_0), "page");
  check(JX_Label_DrawBox(h, 4, 4, 392, 232, 3, ROLLWISE_COLOUR_BLACK), "frame");
  check(JX_Label_DrawText(h, 16, 14, 32, ROLLWISE_LABEL_TEXT_BOLD, "ROLLWISE PARTS"), "title");
  check(JX_Label_DrawTextInUTF8(h, 16, 52, 24, 0, u"Bin A-17  \u96F6\u4EF6"), "UTF-8 text"); /* 零件 */
  check(JX_Label_DrawLine(h, 4, 84, 396, 84, 2, ROLLWISE_COLOUR_BLACK), "rule");
  /* RW-104277: "RW-" in code set B, then 10 42 77 in code set C. */
  check(JX_Label_DrawBarcode(h, 16, 100, ROLLWISE_POS_BARCODE_CODE128, ROLLWISE_READABLE_TEXT_BELOW, 2, 70,
                             ROLLWISE_LABEL_ROTATE_0,
                             ROLLWISE_POS_CODE128_SET_B "RW-" ROLLWISE_POS_CODE128_SET_C "\x0a\x2a\x4d"),
        "Code 128");
  check(JX_Label_DrawQRCode(h, 268, 96, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_M, 4,
                            ROLLWISE_LABEL_ROTATE_0, "RW-104277 qty=25"), "QR code");
  check(JX_Label_DrawText(h, 18, 200, 24, ROLLWISE_LABEL_TEXT_WHITE_ON_BLACK, "QTY 25"), "quantity");
  check(JX_Label_PagePrint(h, 1), "print");
  check(JX_Label_FeedLabel(h), "next label");
  check(JX_Label_DisableLabelMode(h), "standard mode");

  JX_Port_Close(h);
  if (ok) printf("wrote the label's bytes to %s\n", argv[1]);
  return ok ? 0 : 1;
}
