/* What many short programs do: open a TCP printer, close it and return
 * from main. Given "events", it subscribes to the port events first and
 * checks that the close returned only after they were delivered; the
 * exit status tells which step failed. */
#include <stdlib.h>
#include <string.h>

#include "rollwise.h"

static int opened, closed;

static void on_opened(JX_HANDLE handle, const char *name, void *priv) {
  (void)handle, (void)name, (void)priv;
  ++opened;
}

static void on_closed(JX_HANDLE handle, void *priv) {
  (void)handle, (void)priv;
  ++closed;
}

static void on_received(JX_HANDLE handle, const unsigned char *bytes, int count, void *priv) {
  (void)handle, (void)bytes, (void)count, (void)priv;
}

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const int events = strcmp(argv[2], "events") == 0;
  if (events) {
    JX_Port_AddOnPortOpenedEvent(on_opened, NULL);
    JX_Port_AddOnPortClosedEvent(on_closed, NULL);
    JX_Port_AddOnPortReceivedEvent(on_received, NULL);
  }
  JX_HANDLE h = JX_Port_OpenTcp(NULL, "127.0.0.1", atoi(argv[1]), 2000, 0);
  if (h == NULL) return 3;
  if (JX_Port_Close(h) != 1) return 4;
  if (events && (opened != 1 || closed != 1)) return 5;
  return 0;
}
