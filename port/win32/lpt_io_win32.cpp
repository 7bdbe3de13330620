#include "port/win32/lpt_io_win32.h"

namespace rw {

// "LPT1" names the port; "\\.\LPT1" and other device paths are used as given.
bool VqLptIO_win32::OpenDefault(const char *name) {
  ClearFlags();
  const std::string text = name ? name : "";
  return OpenNode(text.empty() || text.rfind("\\\\", 0) == 0 ? text : "\\\\.\\" + text, 0);
}

}  // namespace rw
