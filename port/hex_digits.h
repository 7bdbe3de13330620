// Fixed-width hexadecimal numbers, as device identifiers are written.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace rw {

// Exactly `digits` (1 to 8) hexadecimal digits, either case.
inline std::optional<unsigned> ParseHexDigits(std::string_view text, size_t digits) {
  if (text.size() != digits || digits == 0 || digits > 8) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + d;
  }
  return value;
}

}  // namespace rw
