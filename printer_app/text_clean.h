// Plain text made safe for the printer: the text of a job must never carry
// printer commands, so every control character is dropped except line
// ends, tabs (spaces to the next multiple of 8) and form feeds (a new page).
// Invalid UTF-8 becomes '?'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace printer_app {

// The pages of the text, each a run of UTF-8 lines ending in '\n'.
std::vector<std::string> CleanTextPages(std::string_view text);

}  // namespace printer_app
