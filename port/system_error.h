// The platform's own error numbers, for the sentences of the transports'
// failures: errno on POSIX systems, GetLastError on Windows.
#pragma once

namespace rw {

// The error number of the last system call that failed on this thread.
int LastSystemError() noexcept;
void ClearSystemError() noexcept;
// The system's sentence for an error number of its own.
const char *SystemErrorText(int error) noexcept;

}  // namespace rw
