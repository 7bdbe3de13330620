/* Prints a shop receipt to a network printer (or rollwise-vprinter) over TCP
 * in status push mode with the receipt functions, waits until it is printed,
 * and shows the status the printer pushed.
 *
 *   usage: receipt_tcp HOST PORT      print over TCP and show the status
 *          receipt_tcp --file PATH    write the same receipt into a capture
 *                                     file (rollwise-vprinter --render PATH
 *                                     --out DIR draws it) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <rollwise.h>

/* Cleared by the first failed call and never set again; main checks it after print_receipt to skip
   the print-result and status queries when anything did not go out. */
static int ok = 1;
static void check(int result, const char *what) {
  if (result != 1 && ok) { /* the first failure says why; the rest follow from it */
    fprintf(stderr, "receipt_tcp: %s did not go out: %s\n", what, rollwise_last_error_message());
    ok = 0;
  }
}

/* A 96 x 40-dot logo: a ring around a bar, as bits (1 = black). */
#define LOGO_W 96
#define LOGO_H 40
/* Fills a 480-byte bitmap, 12 bytes per row of 96 dots, with the leftmost dot of each byte in its
   top bit; the buffer is cleared first because dots are only ever set, never cleared. */
static void draw_logo(unsigned char *bits) {
  memset(bits, 0, LOGO_W / 8 * LOGO_H);
  for (int y = 0; y < LOGO_H; ++y)
    for (int x = 0; x < LOGO_W; ++x) {
      /* An ellipse ring with half-axes 46 x 18 and a bar through it. */
      const double dx = (x - 47.5) / 46.0, dy = (y - 19.5) / 18.0, r = dx * dx + dy * dy;
      /* r is the squared normalised distance from the centre (47.5, 19.5): the centre gives 0 and
         stays white, while x = 93 on the middle row gives about 0.98 and is black. */
      const int ring = r <= 1.0 && r >= 0.62;
      /* Rows 16 to 23, columns 24 to 71, striped in runs of six: x / 6 is even for 24 to 29
         (black) and odd for 30 to 35 (white), giving four black stripes. */
      const int bar = y >= 16 && y < 24 && x >= 24 && x < 72 && (x / 6) % 2 == 0;
      /* For x = 10 on row y the byte is y * 12 + 1 and the mask is 0x80 >> 2, that is 0x20. */
      if (ring || bar) bits[y * (LOGO_W / 8) + x / 8] |= (unsigned char)(0x80 >> (x % 8));
    }
}

static void print_receipt(JX_HANDLE h) {
  unsigned char logo[LOGO_W / 8 * LOGO_H];
  draw_logo(logo);

  check(JX_Pos_ResetPrinter(h), "reset");
  check(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE), "centre");
  /* The 12-byte stride and the MSB-first format match the layout draw_logo writes; any other
     stride or format would read the rows differently. */
  check(JX_Pos_PrintRasterImageFromPixels(h, logo, sizeof logo, LOGO_W, LOGO_H, LOGO_W / 8,
                                          ROLLWISE_PIXEL_FORMAT_BITS_MSB_FIRST, ROLLWISE_BINARIZE_MEAN_THRESHOLD,
                                          ROLLWISE_COMPRESSION_JBIG),
        "logo");
  check(JX_Pos_FeedDot(h, 8), "feed");

  /* The shop's name in double size, in GBK then its address in UTF-8; the
   * printer is told which multi-byte encoding comes. */
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_2X, ROLLWISE_TEXT_SCALE_2X), "double size");
  check(JX_Pos_SetTextBold(h, ROLLWISE_ON), "bold");
  /* Each multi-byte text is preceded by the encoding command for it: GBK before the shop name,
     UTF-8 before the address line. */
  check(JX_Pos_SetMultiByteEncoding(h, ROLLWISE_ENCODING_GBK), "GBK");
  check(JX_Pos_PrintTextInGBK(h, u"\u6EDA\u8F6E\u5C0F\u5E97\n"), "GBK header"); /* 滚轮小店 */
  check(JX_Pos_SetTextBold(h, ROLLWISE_OFF), "bold off");
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X), "normal size");
  check(JX_Pos_SetMultiByteEncoding(h, ROLLWISE_ENCODING_UTF8), "UTF-8");
  check(JX_Pos_PrintTextInUTF8(h, u"Rollwise Caf\u00E9 \u00B7 \u5317\u4EAC\u5E02 1\u53F7\n"), "UTF-8 header");
  check(JX_Pos_PrintText(h, "2024-05-18 12:34   Table 7\n"), "date");
  check(JX_Pos_FeedDot(h, 8), "feed");

  check(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_LEFT), "left");
  check(JX_Pos_PrintHorizontalLine(h, 0, 575), "rule");
  check(JX_Pos_FeedDot(h, 8), "feed");
  check(JX_Pos_PrintText(h, "2 x Espresso                               6.40\n"), "item");
  check(JX_Pos_PrintText(h, "1 x Croissant                              2.50\n"), "item");
  check(JX_Pos_PrintText(h, "1 x Green tea                              2.80\n"), "item");
  check(JX_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 575, 2), "rule");
  check(JX_Pos_FeedDot(h, 8), "feed");

  check(JX_Pos_SetTextBold(h, ROLLWISE_ON), "bold");
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_2X), "double height");
  check(JX_Pos_PrintText(h, "TOTAL                                     11.70\n"), "total");
  check(JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X), "normal size");
  check(JX_Pos_SetTextBold(h, ROLLWISE_OFF), "bold off");
  check(JX_Pos_SetTextUnderline(h, ROLLWISE_UNDERLINE_ONE_DOT), "underline");
  /* No newline here: the payment text, the three-space gap and the thanks share one line, with
     underline only on the first and white on black only on the last. */
  check(JX_Pos_PrintText(h, "Paid by card"), "payment");
  check(JX_Pos_SetTextUnderline(h, ROLLWISE_UNDERLINE_NONE), "underline off");
  check(JX_Pos_PrintText(h, "   "), "gap");
  check(JX_Pos_SetTextWhiteOnBlack(h, ROLLWISE_ON), "white on black");
  check(JX_Pos_PrintText(h, " THANK YOU \n"), "thanks");
  check(JX_Pos_SetTextWhiteOnBlack(h, ROLLWISE_OFF), "white on black off");
  check(JX_Pos_FeedDot(h, 16), "feed");

  /* The receipt number as Code 128 with its text below, then a QR code. */
  check(JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE), "centre");
  check(JX_Pos_SetBarcodeUnitWidth(h, 2), "bar width");
  check(JX_Pos_SetBarcodeHeight(h, 64), "bar height");
  check(JX_Pos_SetBarcodeReadableTextPosition(h, ROLLWISE_READABLE_TEXT_BELOW), "barcode text");
  check(JX_Pos_PrintBarcode_Code128Auto(h, "R-20240518-0042"), "Code 128");
  check(JX_Pos_FeedDot(h, 16), "feed");
  /* The unit width goes from 2, used by the barcode, to 4 before the QR code. */
  check(JX_Pos_SetBarcodeUnitWidth(h, 4), "QR module size");
  check(JX_Pos_PrintQRCode(h, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_M, "https://example.com/r/0042"),
        "QR code");
  check(JX_Pos_FeedLine(h, 3), "feed");
  check(JX_Pos_FullCutPaper(h), "cut");
}

static int capture(const char *path) {
  /* A capture holds this receipt alone. */
  remove(path);
  JX_HANDLE h = JX_Port_OpenFile(path);
  if (!h) {
    fprintf(stderr, "receipt_tcp: cannot write %s: %s\n", path, rollwise_last_error_message());
    return 1;
  }
  print_receipt(h);
  JX_Port_Close(h);
  /* Success is reported only when every command in print_receipt returned 1. */
  if (ok) printf("wrote the receipt's bytes to %s\n", path);
  return ok ? 0 : 1;
}

/* Incremented by on_status for every push and read in main's final report. */
static volatile int status_packets = 0;

static void on_status(JX_HANDLE handle, uint64_t error, uint64_t info, void *priv) {
  (void)handle;
  (void)priv;
  /* The post-increment compares the old count, so only the first push is printed while every push
     is counted. */
  if (status_packets++ == 0)
    printf("first status push: error %#llx, info %#llx\n", (unsigned long long)error, (unsigned long long)info);
}

int main(int argc, char **argv) {
  /* Checked before the argument count, since --file PATH also has three arguments and would
     otherwise be taken as a host and port. */
  if (argc == 3 && strcmp(argv[1], "--file") == 0) return capture(argv[2]);
  if (argc != 3) {
    fprintf(stderr, "usage: %s HOST PORT\n       %s --file PATH\n", argv[0], argv[0]);
    return 2;
  }
  /* Registered before the connection is opened, so the callback is already in place for the first
     pushes. */
  JX_Printer_AddOnPrinterStatusEvent(on_status, NULL);
  /* atoi turns a port that is not a number into 0. */
  JX_HANDLE h = JX_Port_OpenTcp(NULL, argv[1], atoi(argv[2]), 3000, ROLLWISE_STATUS_PUSH_ON);
  if (!h) {
    fprintf(stderr, "receipt_tcp: cannot open %s:%s in status push mode: %s\n", argv[1], argv[2],
            rollwise_last_error_message());
    return 1;
  }

  print_receipt(h);
  if (!ok) {
    fprintf(stderr, "receipt_tcp: the receipt did not go out whole\n");
    JX_Port_Close(h);
    return 1;
  }
  printf("sent the receipt\n");
  /* Only this result decides the exit status; the status and counter reads below are reported but
     never fail the program. */
  const int printed_ok = JX_Pos_QueryPrintResult(h, 5000) == ROLLWISE_PRINT_RESULT_PRINTED;
  printf("printer confirms it was printed: %s\n", printed_ok ? "yes" : "no");
  if (!printed_ok) fprintf(stderr, "receipt_tcp: the printer did not print it: %s\n", rollwise_last_error_message());
  const int rt = JX_Pos_QueryRTStatus(h, 2000);
  printf("real-time status bytes: %08x", (unsigned)rt);
  /* A zero result is printed only as raw hex, without decoded flags; otherwise bytes 1, 2 and 4
     are tested for off-line, cover open and paper near its end. */
  if (rt != 0)
    printf(" (%s%s%s)", ROLLWISE_RT_STATUS_BYTE(rt, 1) & ROLLWISE_RT1_OFFLINE ? "off-line" : "on-line",
           ROLLWISE_RT_STATUS_BYTE(rt, 2) & ROLLWISE_RT2_COVER_OPEN ? ", cover open" : "",
           ROLLWISE_RT_STATUS_BYTE(rt, 4) & ROLLWISE_RT4_PAPER_NEAR_END ? ", paper near its end" : "");
  printf("\n");

  usleep(300 * 1000); /* the counters follow by push */
  /* Zero-initialised, so the report shows 0 for any value a getter leaves unwritten. */
  uint64_t error = 0, info = 0, when = 0;
  unsigned printed = 0, received = 0;
  int dpi = 0, width = 0, dots = 0;
  JX_Printer_GetPrinterStatusInfo(h, &error, &info, &when);
  JX_Printer_GetPrinterPrintedInfo(h, &printed, NULL);
  JX_Printer_GetPrinterReceivedInfo(h, &received, NULL);
  JX_Printer_GetPrinterResolutionInfo(h, &dpi, &width, &dots);
  printf("pushed status: error %#llx, info %#llx%s, %d status packets so far\n", (unsigned long long)error,
         (unsigned long long)info, info & ROLLWISE_INFO_DATA_WAITING ? " (data waiting)" : "", status_packets);
  printf("pushed counters: %u bytes received, %u bytes printed\n", received, printed);
  printf("pushed resolution values: %d, %d, %d\n", dpi, width, dots);
  printf("link valid: %s\n", JX_Port_IsConnectionValid(h) ? "yes" : "no");
  JX_Port_Close(h);
  /* The callback is unregistered only after the handle is closed. */
  JX_Printer_RemoveOnPrinterStatusEvent(on_status);
  return printed_ok ? 0 : 1;
}
