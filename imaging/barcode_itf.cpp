// Interleaved 2 of 5, with an optional check digit, and ITF-14.
#include <algorithm>

#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {

int ItfCheckDigit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += weight * (*it - '0');
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

std::optional<std::string> ValidateItf(int symbology, std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::string digits;
  switch (symbology) {
    case ROLLWISE_BARCODE_ITF:
      digits = std::string(text);
      break;
    case ROLLWISE_BARCODE_ITF_CHECK:
      digits = std::string(text) + char('0' + ItfCheckDigit(text));
      break;
    case ROLLWISE_BARCODE_ITF14: {
      // 13 digits take their check digit; a 14th digit is kept and followed by
      // the check digit of the first 13. Anything beyond would be lost.
      if (text.size() < 13 || text.size() > 14) return std::nullopt;
      if (text.size() == 14) digits = "0";
      digits.append(text);
      digits += char('0' + ItfCheckDigit(text.substr(0, 13)));
      break;
    }
    default:
      return std::nullopt;
  }
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
  return digits;
}

void DrawItf(std::string_view digits, BarRow &row) {
  row.AddNarrowWide(patterns::kItfStart);
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    std::string_view in_bars = patterns::kItf[digits[i] - '0'];
    std::string_view in_spaces = patterns::kItf[digits[i + 1] - '0'];
    for (size_t e = 0; e < 5; ++e) {
      row.Add(true, (in_bars[e] == 'W' ? 3 : 1) * row.Unit());
      row.Add(false, (in_spaces[e] == 'W' ? 3 : 1) * row.Unit());
    }
  }
  row.AddNarrowWide(patterns::kItfStop);
}

}  // namespace rw
