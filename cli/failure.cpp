/*
 * Maps the error the library recorded for its last call to one of the exit codes in failure.h,
 * with unlisted errors giving kExitFailure, and throws it as a Failure.
 */
#include "cli/failure.h"

#include <rollwise.h>

namespace rwcli {

int ExitCodeForLastError() {
  switch (rollwise_last_error()) {
    case ROLLWISE_E_REFUSED:
    case ROLLWISE_E_UNREACHABLE:
    case ROLLWISE_E_NAME_NOT_RESOLVED:
    case ROLLWISE_E_OPEN_FAILED:
    case ROLLWISE_E_HANDSHAKE: return kExitUnreachable;
    case ROLLWISE_E_OFFLINE:
    case ROLLWISE_E_PRINTER_ERROR: return kExitNotReady;
    case ROLLWISE_E_TIMEOUT:
    case ROLLWISE_E_CLOSED:
    case ROLLWISE_E_BAD_REPLY:
    case ROLLWISE_E_IO: return kExitCommunication;
    case ROLLWISE_E_CANCELLED: return kExitCancelled;
    case ROLLWISE_E_INVALID_ARGUMENT: return kExitInput;
    default: return kExitFailure;
  }
}

void FailWithLastError(const std::string &what) {
  const int code = ExitCodeForLastError();
  const char *message = rollwise_last_error_message();
  // The library's message is added after a colon only when it is non-null and non-empty.
  throw Failure(code, what + (message && *message ? std::string(": ") + message : std::string()));
}

}  // namespace rwcli
