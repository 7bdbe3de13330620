/* Replaces a printer's firmware with a file, showing progress:
 *   update_firmware udp HOST[:PORT] FILE        (port 5100 when left out)
 *   update_firmware serial DEVICE[@BAUD] FILE   (9600 when left out)
 * Uses only the public header. */
#include <rollwise.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* One report per 256-byte round is far too many to print: a terminal gets
 * each whole percent on one line, a log every tenth. */
static void show(const char *stage, const char *progress, void *priv) {
  int *last = priv;
  int whole = atoi(progress), step = isatty(STDOUT_FILENO) ? 1 : 10;
  if (strcmp(progress, "Canceled") != 0 && whole / step == *last / step && *last >= 0) return;
  *last = whole;
  printf(isatty(STDOUT_FILENO) ? "\r%s %s   " : "%s %s\n", stage, progress);
  fflush(stdout);
}

/* Splits "name:number" (or '@' for serial); returns the number or `fallback`. */
static int split(char *text, char separator, int fallback) {
  char *at = strrchr(text, separator);
  if (at == NULL) return fallback;
  *at = '\0';
  return atoi(at + 1);
}

int main(int argc, char **argv) {
  if (argc != 4 || (strcmp(argv[1], "udp") != 0 && strcmp(argv[1], "serial") != 0)) {
    fprintf(stderr, "usage: %s udp HOST[:PORT] FILE | serial DEVICE[@BAUD] FILE\n", argv[0]);
    return 2;
  }
  JX_HANDLE h;
  if (strcmp(argv[1], "udp") == 0) {
    int port = split(argv[2], ':', ROLLWISE_UDP_MAINTENANCE_PORT);
    h = JX_Proto_OpenUdp("0.0.0.0", 0, argv[2], port);
  } else {
    int baud = split(argv[2], '@', 9600);
    h = JX_Proto_OpenCom(argv[2], baud, 8, ROLLWISE_PARITY_NONE, ROLLWISE_STOP_BITS_ONE);
  }
  if (h == NULL) {
    fprintf(stderr, "update_firmware: cannot open %s: %s\n", argv[2], rollwise_last_error_message());
    return 1;
  }
  int last = -1;
  int ok = JX_Proto_UpdateProgramFromFile(h, argv[3], NULL, show, &last);
  if (isatty(STDOUT_FILENO)) printf("\n");
  if (ok)
    printf("update complete\n");
  else
    fprintf(stderr, "update_firmware: the update failed: %s\n", rollwise_last_error_message());
  JX_Port_Close(h);
  return ok ? 0 : 1;
}
