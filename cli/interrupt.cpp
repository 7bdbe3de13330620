/*
 * SIGINT and SIGTERM both set one file-static flag through a sigaction handler, and
 * CatchInterrupts returns its address for polling.
 */
#include "cli/interrupt.h"

#include <signal.h>

namespace rwcli {
namespace {

int g_interrupted = 0;

void OnSignal(int) { g_interrupted = 1; }

}  // namespace

int *CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return &g_interrupted;
}

}  // namespace rwcli
