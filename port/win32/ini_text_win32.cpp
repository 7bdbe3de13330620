// INI text on Windows. Debian's inih source could not be had for the cross
// build, so this reader takes the same text the same way inih does as the
// library uses it: "[section]" lines, "name=value" or "name:value" lines
// with spaces trimmed, ';' and '#' comment lines, a line limit of 200
// characters, a UTF-8 byte-order mark skipped.
#include <cstring>

#include "port/ini_text.h"

namespace rw {
namespace {

constexpr size_t kMaxLine = 200;  // inih's default INI_MAX_LINE

std::string Trimmed(std::string_view text) {
  const char *space = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

void ParseIniText(const std::string &text, const IniValueFunction &onValue) {
  std::string_view rest(text.data(), text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  std::string section;
  while (!rest.empty()) {
    // Lines longer than the reader's buffer are read in pieces, as inih does.
    size_t end = rest.find('\n');
    size_t take = end == std::string_view::npos ? rest.size() : end + 1;
    if (take > kMaxLine - 1) take = kMaxLine - 1;
    const std::string line = Trimmed(rest.substr(0, take));
    rest.remove_prefix(take);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close != std::string::npos) section = line.substr(1, close - 1);
      continue;
    }
    const size_t separator = line.find_first_of("=:");
    if (separator == std::string::npos) continue;
    std::string name = Trimmed(std::string_view(line).substr(0, separator));
    std::string value = Trimmed(std::string_view(line).substr(separator + 1));
    // An inline comment starts at " ;".
    if (size_t comment = value.find(" ;"); comment != std::string::npos) value = Trimmed(value.substr(0, comment));
    onValue(section.c_str(), name.c_str(), value.c_str());
  }
}

size_t IniLineLimit() { return kMaxLine - 3; }

}  // namespace rw
