#include "base/last_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/debug_channel.h"
#include "rollwise.h"

namespace rw {
namespace {

struct LastError {
  int code = ROLLWISE_E_OK;
  char message[512] = "";
};

thread_local LastError last;
thread_local char systemReason[128];

void Record(int code, const char *format, va_list args) {
  last.code = code;
  std::vsnprintf(last.message, sizeof last.message, format, args);
  DebugLog(LogLevel::kWarning, "rollwise: %s: %s\n", rollwise_error_name(code), last.message);
}

}  // namespace

void ClearLastError() noexcept {
  last.code = ROLLWISE_E_OK;
  last.message[0] = '\0';
}

void SetLastError(int code, const char *format, ...) noexcept {
  va_list args;
  va_start(args, format);
  Record(code, format, args);
  va_end(args);
}

void SetLastErrorIfNone(int code, const char *format, ...) noexcept {
  if (last.code != ROLLWISE_E_OK) return;
  va_list args;
  va_start(args, format);
  Record(code, format, args);
  va_end(args);
}

int LastErrorCode() noexcept { return last.code; }

const char *SystemReason(int error) noexcept {
  // The GNU strerror_r returns its text, which may or may not be the buffer.
  return strerror_r(error, systemReason, sizeof systemReason);
}

}  // namespace rw

int rollwise_last_error(void) { return rw::last.code; }

const char *rollwise_last_error_message(void) {
  return rw::last.code == ROLLWISE_E_OK ? "" : rw::last.message;
}

const char *rollwise_error_name(int code) {
  switch (code) {
    case ROLLWISE_E_OK: return "no error";
    case ROLLWISE_E_INVALID_HANDLE: return "invalid handle";
    case ROLLWISE_E_INVALID_ARGUMENT: return "invalid argument";
    case ROLLWISE_E_WRONG_PORT_KIND: return "wrong port kind";
    case ROLLWISE_E_OPEN_FAILED: return "open failed";
    case ROLLWISE_E_REFUSED: return "connection refused";
    case ROLLWISE_E_UNREACHABLE: return "printer unreachable";
    case ROLLWISE_E_NAME_NOT_RESOLVED: return "name not resolved";
    case ROLLWISE_E_TIMEOUT: return "time-out";
    case ROLLWISE_E_CLOSED: return "closed by the printer";
    case ROLLWISE_E_HANDSHAKE: return "handshake unanswered";
    case ROLLWISE_E_OFFLINE: return "printer off-line";
    case ROLLWISE_E_PRINTER_ERROR: return "printer error";
    case ROLLWISE_E_BAD_REPLY: return "bad reply";
    case ROLLWISE_E_NO_MEMORY: return "no memory";
    case ROLLWISE_E_CANCELLED: return "cancelled";
    case ROLLWISE_E_REGISTRY_FULL: return "registry full";
    case ROLLWISE_E_NOT_SUPPORTED: return "not supported";
    case ROLLWISE_E_IO: return "input/output error";
    case ROLLWISE_E_INTERNAL: return "internal error";
    default: return "unknown error code";
  }
}
