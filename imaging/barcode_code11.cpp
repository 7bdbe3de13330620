// Code 11 (USS Code 11) with its check characters C and K.
#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

// Only '-' and the digits reach here, because ValidateCode11 refuses every other character first.
int Code11Value(char c) { return c == '-' ? 10 : c - '0'; }
char Code11Character(int value) { return value == 10 ? '-' : char('0' + value); }

// Weighted modulo-11 sum, weights 1..max_weight from the right, cycling.
int CheckValue(std::string_view characters, int max_weight) {
  // For example, "12" with max_weight 10 gives 2*1 + 1*2 = 4, so the check value is 4.
  int sum = 0;
  int weight = 1;
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
    sum += weight * Code11Value(*it);
    weight = weight == max_weight ? 1 : weight + 1;
  }
  return sum % 11;
}

}  // namespace

std::optional<std::string> ValidateCode11(std::string_view text) {
  for (char c : text)
    if (c != '-' && (c < '0' || c > '9')) return std::nullopt;
  std::string out(text);
  // C is always appended. K is added only when the text has 10 or more characters, and it is
  // computed over the text plus C with weights cycling up to 9.
  out += Code11Character(CheckValue(out, 10));
  if (text.size() >= 10) out += Code11Character(CheckValue(out, 9));
  return out;
}

void DrawCode11(std::string_view characters, BarRow &row) {
  auto character = [&row](std::string_view elements) {
    row.AddNarrowWide(elements);
    row.AddSpace(1);
  };
  // The symbol is framed by the start/stop pattern at both ends, and every character is followed
  // by a narrow space of one unit.
  character(patterns::kCode11StartStop);
  for (char c : characters) character(patterns::kCode11[Code11Value(c)]);
  character(patterns::kCode11StartStop);
}

}  // namespace rw
