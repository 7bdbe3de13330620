/*
 * Maps the portable system-error calls onto errno and onto SystemReason's text for a code.
 */
#include "port/system_error.h"

#include <cerrno>

#include "base/last_error.h"

namespace rw {

int LastSystemError() noexcept { return errno; }
void ClearSystemError() noexcept { errno = 0; }
const char *SystemErrorText(int error) noexcept { return SystemReason(error); }

}  // namespace rw
