/*
 * Keeps each thread's failure reason (a code and a formatted sentence) in thread-local storage and
 * decides when it reaches the log. Record fills it in. Inside a CallScope it only marks the reason
 * unlogged, and the scope's destructor logs it; outside any scope it logs at once. LastErrorKeeper
 * saves and restores the reason around callback code, and AdoptReason installs a reason carried
 * from another thread without logging it again. The exported C readers return this same per-thread
 * state.
 */
#include "base/last_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "base/debug_channel.h"

namespace rw {
namespace {

struct LastError {
  int code = ROLLWISE_E_OK;
  // Recorded inside a call and not logged yet: the call's scope logs it.
  bool unlogged = false;
  // vsnprintf cuts longer sentences to 511 characters plus the terminator.
  char message[512] = "";
};

thread_local LastError last;
thread_local int callDepth = 0;
// Counts every Record on this thread and is never reset, so only the difference between two
// readings means anything.
thread_local unsigned recorded = 0;
// The text SystemReason returns lives here, so it stays valid until the same thread's next call.
thread_local char systemReason[128];

void Log() { DebugLog(LogLevel::kWarning, "rollwise: %s: %s\n", rollwise_error_name(last.code), last.message); }

void Record(int code, const char *format, va_list args) {
  ++recorded;
  last.code = code;
  std::vsnprintf(last.message, sizeof last.message, format, args);
  // Depth above zero means an exported call is running, so the log waits for its CallScope to end,
  // when no library locks are held.
  last.unlogged = callDepth > 0;
  if (!last.unlogged) Log();
}

}  // namespace

void ClearLastError() noexcept {
  last.code = ROLLWISE_E_OK;
  last.unlogged = false;
  last.message[0] = '\0';
}

void SetLastError(int code, const char *format, ...) noexcept {
  va_list args;
  va_start(args, format);
  Record(code, format, args);
  va_end(args);
}

void SetLastErrorIfNone(int code, const char *format, ...) noexcept {
  // CallScope clears the code at each call's start, so this keeps only a reason recorded earlier
  // in the same call.
  if (last.code != ROLLWISE_E_OK) return;
  va_list args;
  va_start(args, format);
  Record(code, format, args);
  va_end(args);
}

void SetLastErrorV(int code, const char *format, va_list args) noexcept { Record(code, format, args); }

int LastErrorCode() noexcept { return last.code; }

unsigned ReasonCount() noexcept { return recorded; }

const char *SystemReason(int error) noexcept {
  // The standard library's words for an errno value are the C library's
  // own, on every system, and safe on any thread.
  try {
    // Building the message can allocate and throw; the catch falls back to the number alone, for
    // example "error 5".
    const std::string text = std::generic_category().message(error);
    std::snprintf(systemReason, sizeof systemReason, "%s", text.c_str());
  } catch (...) {
    std::snprintf(systemReason, sizeof systemReason, "error %d", error);
  }
  return systemReason;
}

CallScope::CallScope() noexcept {
  ClearLastError();
  ++callDepth;
}

// Clearing the flag before logging lets the first scope that ends log the reason, and no enclosing
// scope logs it a second time.
CallScope::~CallScope() {
  --callDepth;
  if (!last.unlogged) return;
  last.unlogged = false;
  Log();
}

Reason CurrentReason() { return Reason{last.code, last.code == ROLLWISE_E_OK ? std::string() : last.message}; }

void AdoptReason(const Reason &reason) noexcept {
  last.code = reason.code;
  last.unlogged = false;
  std::snprintf(last.message, sizeof last.message, "%s", reason.message.c_str());
}

// The message is copied only alongside a failure code; on success the destructor restores an empty
// message instead.
LastErrorKeeper::LastErrorKeeper() noexcept : code_(last.code), unlogged_(last.unlogged) {
  if (code_ != ROLLWISE_E_OK) std::memcpy(message_, last.message, sizeof message_);
}

LastErrorKeeper::~LastErrorKeeper() {
  last.code = code_;
  last.unlogged = unlogged_;
  if (code_ != ROLLWISE_E_OK)
    std::memcpy(last.message, message_, sizeof message_);
  else
    last.message[0] = '\0';
}

}  // namespace rw

int rollwise_last_error(void) { return rw::last.code; }

const char *rollwise_last_error_message(void) {
  // On success this returns an empty string whatever text the buffer holds.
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
