// The system's sentence for a Windows error code (FormatMessage), without
// its line end; Windows Sockets codes included.
#pragma once

#include <string>

namespace rw {

std::string WindowsErrorText(unsigned long error);

}  // namespace rw
