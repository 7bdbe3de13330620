// Which device path each USB printer name last opened, so that the next
// open of the name goes straight to it. Kept in rollwise.ini of the
// settings folder, section [Port], one "name=path" line each with both
// sides percent-encoded (the INI reader takes ':' and '=' apart, and names
// such as VID:0x0483,PID:0x5720 have them). The file is read with inih and
// written whole into a temporary file that then replaces it, so a crash
// never leaves half a file; a file that cannot be used only means the
// cache is not used, with a diagnostic line saying why.
#pragma once

#include <optional>
#include <string>

namespace rw {

std::optional<std::string> CachedUsbPath(const std::string &name);
void RememberUsbPath(const std::string &name, const std::string &path);

}  // namespace rw
