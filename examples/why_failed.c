/* Telling why a call failed: the reason of the last call on this thread,
 * and the library's diagnostic lines sent to a handler of our own.
 *
 *   why_failed [ADDRESS [PORT]]      (default 127.0.0.1 9)
 */
#include <stdio.h>
#include <stdlib.h>

#include <rollwise.h>

static void on_log(int level, const char *message, void *user) {
  (void)user;
  fprintf(stderr, "[rollwise %d] %s\n", level, message);
}

int main(int argc, char **argv) {
  const char *address = argc > 1 ? argv[1] : "127.0.0.1";
  int port = argc > 2 ? atoi(argv[2]) : 9;

  rollwise_set_log_handler(on_log, NULL);
  JX_HANDLE h = JX_Port_OpenTcp(NULL, address, port, 3000, ROLLWISE_STATUS_PUSH_OFF);
  if (h == NULL) {
    printf("open failed: %s (%d): %s\n", rollwise_error_name(rollwise_last_error()), rollwise_last_error(),
           rollwise_last_error_message());
    return 1;
  }
  printf("connected to %s:%d\n", address, port);
  JX_Port_Close(h);
  return 0;
}
