// Why the last exported call on this thread failed: a code of the public
// header (ROLLWISE_E_*) and a sentence with the details. Every exported
// call starts by clearing it (the frames in base/guarded.h do); the code
// that finds a failure records it where it knows the most, and callers
// further up add a more general reason only when none was recorded.
#pragma once

namespace rw {

void ClearLastError() noexcept;
// Records the reason and sends the sentence to the diagnostic channel.
void SetLastError(int code, const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));
// As SetLastError, but keeps a reason recorded earlier in this call.
void SetLastErrorIfNone(int code, const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));
int LastErrorCode() noexcept;

// The operating system's text for an errno value, safe on any thread.
const char *SystemReason(int error) noexcept;

}  // namespace rw
