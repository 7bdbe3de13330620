/*
 * Builds the failure reasons that the handle call frame records: a readable name for each port
 * kind, and sentences for an invalid handle and for a handle of the wrong kind.
 */
#include "sdk/call_frame.h"

#include "base/last_error.h"
#include "rollwise.h"
#include "sdk/handle.h"

namespace rw {

const char *PortKindName(int kind) {
  switch (kind) {
    case kKindSerial: return "serial";
    case kKindTcp: return "TCP";
    case kKindUsb: return "USB";
    case kKindParallel: return "parallel";
    case kKindUdp: return "UDP";
    case kKindFile: return "file";
    case kKindMemory: return "memory buffer";
    case kKindBtSpp: return "Bluetooth SPP";
    // All four Bluetooth LE kinds share one name, so a failure reason does not tell them apart.
    case kKindBle: case kKindBleV2: case kKindBleV3: case kKindBleVA: return "Bluetooth LE";
    case kKindHexGenerator: return "hex generator";
    default: return "unknown";
  }
}

void SetInvalidHandleError(const void *token) {
  // A null token gets its own sentence; any other token is printed as a pointer with %p.
  if (token == nullptr)
    SetLastError(ROLLWISE_E_INVALID_HANDLE, "the handle is null");
  else
    SetLastError(ROLLWISE_E_INVALID_HANDLE, "handle %p is not open: closed, ended by a lost link, or never opened",
                 token);
}

void SetWrongKindError(int wanted, int actual) {
  // For example, a serial-only function given a TCP handle records "this function needs a serial
  // handle; this is a TCP handle".
  SetLastError(ROLLWISE_E_WRONG_PORT_KIND, "this function needs a %s handle; this is a %s handle",
               PortKindName(wanted), PortKindName(actual));
}

}  // namespace rw
