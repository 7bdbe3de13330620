// Why the last exported call on this thread failed: a code of the public
// header (ROLLWISE_E_*) and a sentence with the details. Every exported
// call runs in a CallScope (the frames in base/guarded.h open one), which
// starts it clear; the code that finds a failure records it where it knows
// the most, and callers further up add a more general reason only when none
// was recorded.
#pragma once

#include <cstdarg>
#include <string>

#include "base/printf_format.h"
#include "rollwise.h"  // the ROLLWISE_E_ codes

namespace rw {

void ClearLastError() noexcept;
// Records the reason. Inside a call it is logged (at warning level) once,
// when the call returns; elsewhere at once.
void SetLastError(int code, const char *format, ...) noexcept __attribute__((format(ROLLWISE_PRINTF, 2, 3)));
// As SetLastError, for functions that take a format of their own.
void SetLastErrorV(int code, const char *format, va_list args) noexcept __attribute__((format(ROLLWISE_PRINTF, 2, 0)));
// As SetLastError, but keeps a reason recorded earlier in this call.
void SetLastErrorIfNone(int code, const char *format, ...) noexcept __attribute__((format(ROLLWISE_PRINTF, 2, 3)));
int LastErrorCode() noexcept;
// How many reasons this thread has recorded so far: two readings tell
// whether the code between them recorded one (a general reason is then
// added only where the specific code found none).
unsigned ReasonCount() noexcept;

// The C library's text for an errno value, safe on any thread.
const char *SystemReason(int error) noexcept;

// The span of one exported call on this thread. The reason recorded in it
// is logged when the scope ends, not where it was found: by then the call
// holds none of the locks it took on the way, so a log handler may use the
// library freely, even on the same handle.
class CallScope {
 public:
  CallScope() noexcept;
  ~CallScope();
  CallScope(const CallScope &) = delete;
  CallScope &operator=(const CallScope &) = delete;
};

// A reason as a value, to hand from one thread to another: the open-failed
// event gives its callbacks the reason of the open that failed.
struct Reason {
  int code = ROLLWISE_E_OK;
  std::string message;
};
Reason CurrentReason();
// Makes `reason` this thread's own, without logging it again.
void AdoptReason(const Reason &reason) noexcept;

// Keeps this thread's reason across code that may make exported calls of
// its own (event callbacks, the log handler): when the keeper goes, the
// reason before that code is back, whatever the code recorded.
class LastErrorKeeper {
 public:
  LastErrorKeeper() noexcept;
  ~LastErrorKeeper();
  LastErrorKeeper(const LastErrorKeeper &) = delete;
  LastErrorKeeper &operator=(const LastErrorKeeper &) = delete;

 private:
  int code_;
  bool unlogged_;
  char message_[512];
};

}  // namespace rw
