// Code 93 with full ASCII through its four shift characters.
#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

// Maps a shift character to its symbol value 43-46. Every character other than '$', '%' and '/'
// gives the (+) shift, so a pair's first character must be one of those four.
int ShiftValue(char shift) {
  switch (shift) {
    case '$': return patterns::kCode93ShiftDollar;
    case '%': return patterns::kCode93ShiftPercent;
    case '/': return patterns::kCode93ShiftSlash;
    default: return patterns::kCode93ShiftPlus;
  }
}

// Weighted modulo-47 sum, weights 1..max_weight from the right, cycling.
uint8_t CheckValue(const std::vector<uint8_t> &values, int max_weight) {
  int sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += weight * *it;
    // Weights run 1, 2, ..., max_weight from the rightmost value and then restart at 1. With
    // max_weight 20, the 21st value from the right has weight 1 again.
    weight = weight == max_weight ? 1 : weight + 1;
  }
  return static_cast<uint8_t>(sum % 47);
}

}  // namespace

std::optional<std::vector<uint8_t>> ValidateCode93(std::string_view text) {
  std::vector<uint8_t> values;
  values.reserve(text.size() * 2 + 2);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) return std::nullopt;
    std::string_view pair = patterns::kCode93FullAscii[byte];
    // A two-character pair is a shift followed by a character, so the shift's value goes in first.
    // A one-character pair is the character alone.
    if (pair.size() == 2) values.push_back(static_cast<uint8_t>(ShiftValue(pair[0])));
    values.push_back(static_cast<uint8_t>(patterns::kCode93Charset.find(pair.back())));
  }
  // C is computed and appended before K. K reads the vector as it stands, so C is counted in K
  // with weight 1.
  values.push_back(CheckValue(values, 20));  // C
  values.push_back(CheckValue(values, 15));  // K, over the data and C
  return values;
}

// Draws the start character, each value, the stop character, and then the single termination bar.
void DrawCode93(const std::vector<uint8_t> &values, BarRow &row) {
  row.AddWidths(patterns::kCode93StartStop);
  for (uint8_t v : values) row.AddWidths(patterns::kCode93[v]);
  row.AddWidths(patterns::kCode93StartStop);
  row.AddWidths(patterns::kCode93Termination);
}

}  // namespace rw
