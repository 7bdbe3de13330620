// INI text through inih, as Debian ships it.
#include <ini.h>

#include "port/ini_text.h"

namespace rw {
namespace {

int OnValue(void *user, const char *section, const char *name, const char *value) {
  (*static_cast<const IniValueFunction *>(user))(section, name, value);
  return 1;
}

}  // namespace

void ParseIniText(const std::string &text, const IniValueFunction &onValue) {
  const std::string terminated = text.substr(0, text.find('\0'));
  ini_parse_string(terminated.c_str(), &OnValue, const_cast<IniValueFunction *>(&onValue));
}

// The reader's line buffer (as the installed library was built) holds a
// line, its line end and a terminator; a longer line would be read as two.
size_t IniLineLimit() { return ini_max_line > 3 ? static_cast<size_t>(ini_max_line) - 3 : 0; }

}  // namespace rw
