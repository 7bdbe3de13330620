/* Opens a TCP port to the printer with a closed-event callback, prints a
 * line and ends: "close" closes the port first, "leave-open" leaves it to
 * the library's unload at process exit.
 *
 *   usage: closed_callback_exit PORT close|leave-open */
#include <rollwise.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static volatile int closed = 0;
static void on_closed(JX_HANDLE handle, void *priv) {
  (void)handle;
  (void)priv;
  closed = 1;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  JX_Port_AddOnPortClosedEvent(on_closed, NULL);
  JX_HANDLE h = JX_Port_OpenTcp(NULL, "127.0.0.1", atoi(argv[1]), 3000, ROLLWISE_STATUS_PUSH_OFF);
  if (!h) {
    fprintf(stderr, "closed_callback_exit: %s\n", rollwise_last_error_message());
    return 3;
  }
  if (JX_Pos_PrintText(h, "exit test\n") != 1) return 4;
  if (strcmp(argv[2], "close") == 0) JX_Port_Close(h);
  return 0;
}
