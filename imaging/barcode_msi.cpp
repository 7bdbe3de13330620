// MSI Plessey, plain or with a modulo-10 check digit.
#include <algorithm>

#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

constexpr size_t kMaxCheckedDigits = 18;

// MSI modulo 10: the digits in odd places from the right are doubled (the
// digit sums of the products are taken), the others added as they are.
char Modulo10(std::string_view digits) {
  int sum = 0;
  bool doubled = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it - '0';
    if (doubled) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
    doubled = !doubled;
  }
  return char('0' + (10 - sum % 10) % 10);
}

}  // namespace

std::optional<std::string> ValidateMsi(int symbology, std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (symbology == ROLLWISE_BARCODE_MSI) return std::string(text);
  if (symbology != ROLLWISE_BARCODE_MSI_CHECK || text.size() > kMaxCheckedDigits) return std::nullopt;
  return std::string(text) + Modulo10(text);
}

void DrawMsi(std::string_view digits, BarRow &row) {
  auto bit = [&row](bool one) { row.AddNarrowWide(one ? patterns::kMsiBitOne : patterns::kMsiBitZero); };
  bit(true);  // start
  for (char c : digits) {
    int d = c - '0';
    for (int b = 3; b >= 0; --b) bit((d >> b) & 1);
  }
  bit(false);  // stop: a zero bit and a closing narrow bar
  row.AddBar(1);
}

}  // namespace rw
