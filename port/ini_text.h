// Reading INI text (sections, name=value lines) for the settings file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace rw {

using IniValueFunction = std::function<void(const char *section, const char *name, const char *value)>;

// Calls `onValue` for every name and value of `text`, up to its first NUL.
void ParseIniText(const std::string &text, const IniValueFunction &onValue);
// The longest line, without its line end, that the reader takes whole.
size_t IniLineLimit();

}  // namespace rw
