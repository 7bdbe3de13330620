// Code 128 as receipt printers take it: the data names its code sets ("{A",
// "{B", "{C") and function characters itself, so the printer encodes
// exactly the code sets the host chose rather than optimising them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rwsim {

struct LinearSymbol {
  std::vector<uint8_t> modules;  // one entry per module, 1 = bar
  std::string text;              // human-readable text
};

// Data: "{A", "{B" or "{C" first; then characters of the current set (in
// set C one byte 0-99 per digit pair); "{A" "{B" "{C" switch sets, "{S"
// shifts one character, "{1" to "{4" are FNC1 to FNC4 and "{{" is a "{".
std::optional<LinearSymbol> EncodeCode128(const uint8_t *data, size_t n, std::string *error);

}  // namespace rwsim
