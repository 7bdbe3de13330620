// The exported USB printer open.
#include "base/guarded.h"
#include "rollwise.h"
#include "sdk/open_sequence.h"
#include "sdk/usb_open.h"

using namespace rw;

JX_HANDLE JX_Port_OpenUsb(const char *name, int status_push_mode) {
  // FinishPortOpen announces the open under the caller's name and hands back the token unchanged,
  // which is null on failure.
  return Guarded<void *>(nullptr, [&] { return FinishPortOpen(OpenUsbHandle(name, status_push_mode, true), name); });
}
