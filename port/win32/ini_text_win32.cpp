// INI text on Windows. Debian's inih source is not served for the cross
// build, so this reader takes text the way inih (as Debian builds it) does,
// step for step: lines of at most 199 characters (a longer one is read in
// pieces), a UTF-8 byte-order mark skipped, ';' and '#' comment lines,
// "[section]", "name=value" or "name:value" with spaces trimmed, inline
// comments from a ';' after a space in a name=value line, and an indented
// line continuing the previous name's value. tests/port/windows_ini_reader_check.cpp holds it
// to inih's calls for a table of texts.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "port/ini_text.h"

namespace rw {
namespace {

constexpr size_t kMaxLine = 200;  // inih's INI_MAX_LINE, its line buffer
constexpr size_t kMaxName = 50;   // inih's MAX_NAME, the remembered name's buffer

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view LeftTrimmed(std::string_view s) {
  while (!s.empty() && Space(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view RightTrimmed(std::string_view s) {
  while (!s.empty() && Space(s.back())) s.remove_suffix(1);
  return s;
}

// Where the first of `chars` (any of them; none: only a comment) or an
// inline comment (';' after a space) starts, or the end.
size_t CharsOrComment(std::string_view s, const char *chars) {
  bool afterSpace = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (chars != nullptr && std::strchr(chars, s[i]) != nullptr) return i;
    if (afterSpace && s[i] == ';') return i;
    afterSpace = Space(s[i]);
  }
  return s.size();
}

}  // namespace

void ParseIniText(const std::string &text, const IniValueFunction &onValue) {
  std::string_view rest(text.data(), std::min(text.find('\0'), text.size()));
  std::string section, previousName;
  for (bool first = true; !rest.empty(); first = false) {
    // One buffer's worth: through the line end, or as much as fits.
    const size_t end = rest.find('\n');
    const size_t take = std::min(end == std::string_view::npos ? rest.size() : end + 1, kMaxLine - 1);
    std::string_view line = rest.substr(0, take);
    rest.remove_prefix(take);
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    const std::string_view start = LeftTrimmed(RightTrimmed(line));
    const bool indented = !start.empty() && start.data() > line.data();
    if (!start.empty() && (start.front() == ';' || start.front() == '#')) continue;
    if (!previousName.empty() && indented) {
      // A continuation keeps its inline comment, as inih does.
      onValue(section.c_str(), previousName.c_str(), std::string(start).c_str());
    } else if (!start.empty() && start.front() == '[') {
      const size_t close = CharsOrComment(start.substr(1), "]");
      if (close < start.size() - 1 && start[1 + close] == ']') {
        section = std::string(start.substr(1, close)).substr(0, kMaxName - 1);
        previousName.clear();
      }
    } else if (!start.empty()) {
      const size_t separator = CharsOrComment(start, "=:");
      if (separator == start.size() || (start[separator] != '=' && start[separator] != ':')) continue;
      const std::string name(RightTrimmed(start.substr(0, separator)));
      std::string_view value = start.substr(separator + 1);
      value = RightTrimmed(LeftTrimmed(value.substr(0, CharsOrComment(value, nullptr))));
      previousName = name.substr(0, kMaxName - 1);
      onValue(section.c_str(), name.c_str(), std::string(value).c_str());
    }
  }
}

size_t IniLineLimit() { return kMaxLine - 3; }

}  // namespace rw
