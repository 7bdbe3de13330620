/* Prints a small receipt to a network printer (or rollwise-vprinter) over
 * TCP in status push mode, waits until it is printed, and shows the status
 * the printer pushed.    usage: receipt_tcp HOST PORT */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <rollwise.h>

static volatile int status_packets = 0;

static void on_status(JX_HANDLE handle, uint64_t error, uint64_t info, void *priv) {
  (void)handle;
  (void)priv;
  if (status_packets++ == 0)
    printf("first status push: error %#llx, info %#llx\n", (unsigned long long)error, (unsigned long long)info);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s HOST PORT\n", argv[0]);
    return 2;
  }
  JX_Printer_AddOnPrinterStatusEvent(on_status, NULL);
  JX_HANDLE h = JX_Port_OpenTcp(NULL, argv[1], atoi(argv[2]), 3000, 1);
  if (!h) {
    fprintf(stderr, "cannot open %s:%s in status push mode\n", argv[1], argv[2]);
    return 1;
  }

  /* ESC @ initialise; ESC a n align; ESC E n bold; ESC d n feed; GS V 66 0 cut. */
  static const char receipt[] =
      "\x1b@"
      "\x1b" "a\x01" "\x1b" "E\x01" "ROLLWISE CAFE\n" "\x1b" "E\x00"
      "\x1b" "a\x00"
      "Espresso                    2.50\n"
      "Croissant                   1.80\n"
      "--------------------------------\n"
      "TOTAL                       4.30\n"
      "\x1b" "d\x03"
      "\x1dV\x42\x00";
  const int size = (int)sizeof receipt - 1;
  if (JX_Port_Write(h, receipt, size, 5000) != size) {
    fprintf(stderr, "the receipt did not go out whole\n");
    JX_Port_Close(h);
    return 1;
  }
  printf("sent a %d-byte receipt\n", size);
  printf("printer confirms it was printed: %s\n", JX_Pos_QueryPrintResult(h, 5000) ? "yes" : "no");
  printf("real-time status bytes: %08x\n", (unsigned)JX_Pos_QueryRTStatus(h, 2000));

  usleep(300 * 1000); /* the counters follow by push */
  uint64_t error = 0, info = 0, when = 0;
  unsigned printed = 0, received = 0;
  int dpi = 0, width = 0, dots = 0;
  JX_Printer_GetPrinterStatusInfo(h, &error, &info, &when);
  JX_Printer_GetPrinterPrintedInfo(h, &printed, NULL);
  JX_Printer_GetPrinterReceivedInfo(h, &received, NULL);
  JX_Printer_GetPrinterResolutionInfo(h, &dpi, &width, &dots);
  printf("pushed status: error %#llx, info %#llx, %d status packets so far\n", (unsigned long long)error,
         (unsigned long long)info, status_packets);
  printf("pushed counters: %u bytes received, %u bytes printed\n", received, printed);
  printf("pushed resolution values: %d, %d, %d\n", dpi, width, dots);
  printf("link valid: %s\n", JX_Port_IsConnectionValid(h) ? "yes" : "no");
  JX_Port_Close(h);
  JX_Printer_RemoveOnPrinterStatusEvent(on_status);
  return 0;
}
