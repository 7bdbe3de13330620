// EAN-13, EAN-8, UPC-A, UPC-E and their two- and five-digit add-ons.
#include <algorithm>
#include <utility>

#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

using Layout = EanUpcSymbol::Layout;

// One entry per EAN/UPC symbology. It says how many digits the text holds, which layout draws
// them, and whether a check digit may sit between the data and the add-on.
struct EanUpcRow {
  int symbology;
  Layout layout;
  int data_digits;     // digits before the check digit
  bool check_slot;     // a text may carry a check digit after the data; it is recomputed
  int add_on_digits;   // 0, 2 or 5
  bool upc_a;          // data is UPC-A (drawn as EAN-13 with a leading 0)
};

constexpr EanUpcRow kRows[] = {
    {ROLLWISE_BARCODE_UPC_A, Layout::kEan13, 11, true, 0, true},
    {ROLLWISE_BARCODE_UPC_E, Layout::kUpcE, 6, true, 0, false},
    {ROLLWISE_BARCODE_EAN13, Layout::kEan13, 12, true, 0, false},
    {ROLLWISE_BARCODE_EAN8, Layout::kEan8, 7, true, 0, false},
    {ROLLWISE_BARCODE_EAN13_ADDON2, Layout::kEan13, 12, false, 2, false},
    {ROLLWISE_BARCODE_EAN13_ADDON5, Layout::kEan13, 12, false, 5, false},
    {ROLLWISE_BARCODE_EAN8_ADDON2, Layout::kEan8, 7, false, 2, false},
    {ROLLWISE_BARCODE_EAN8_ADDON5, Layout::kEan8, 7, false, 5, false},
    {ROLLWISE_BARCODE_UPC_A_ADDON2, Layout::kEan13, 11, true, 2, true},
    {ROLLWISE_BARCODE_UPC_A_ADDON5, Layout::kEan13, 11, true, 5, true},
    {ROLLWISE_BARCODE_UPC_E_ADDON2, Layout::kUpcE, 6, false, 2, false},
    {ROLLWISE_BARCODE_UPC_E_ADDON5, Layout::kUpcE, 6, false, 5, false},
};

// Linear search of kRows. It returns nullptr for any symbology not in the table, which
// IsEanUpcSymbology and ValidateEanUpc both rely on.
const EanUpcRow *FindRow(int symbology) {
  for (const auto &row : kRows)
    if (row.symbology == symbology) return &row;
  return nullptr;
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digit(char c) { return c - '0'; }

// Appends one symbol character from number set 'A', 'B' or 'C'.
void AddDigit(char digit, char set, BarRow &row) {
  // Any set letter other than 'A' or 'B' selects number set C.
  const auto &table = set == 'A' ? patterns::kEanSetA : set == 'B' ? patterns::kEanSetB : patterns::kEanSetC;
  row.AddModules(table[Digit(digit)]);
}

void DrawAddOn(std::string_view digits, BarRow &row) {
  std::string_view sets;
  if (digits.size() == 2) {
    // The add-on's value modulo 4 picks the sets. For "34", 34 % 4 = 2, which gives "BA".
    sets = patterns::kAddOn2Sets[(Digit(digits[0]) * 10 + Digit(digits[1])) % 4];
  } else {
    // Digits 1, 3 and 5 carry weight 3 and digits 2 and 4 carry weight 9. For "12345", 3*(1+3+5) +
    // 9*(2+4) = 81, and 81 % 10 = 1 selects "BABAA".
    int check = (3 * (Digit(digits[0]) + Digit(digits[2]) + Digit(digits[4])) +
                 9 * (Digit(digits[1]) + Digit(digits[3]))) % 10;
    sets = patterns::kAddOn5Sets[check];
  }
  row.AddSpace(patterns::kAddOnGap);
  row.AddModules(patterns::kAddOnGuard);
  for (size_t i = 0; i < digits.size(); ++i) {
    // The delineator separates the digits, so there is none before the first digit.
    if (i > 0) row.AddModules(patterns::kAddOnDelineator);
    AddDigit(digits[i], sets[i], row);
  }
}

}  // namespace

bool IsEanUpcSymbology(int symbology) { return FindRow(symbology) != nullptr; }

int EanCheckDigit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += weight * Digit(*it);
    // The weight alternates 3, 1, 3, ... from the right. For "12", the sum is 2*3 + 1*1 = 7, and
    // (10 - 7) % 10 gives 3.
    weight = 4 - weight;
  }
  // The outer % 10 turns a sum that is a multiple of 10 into 0 rather than 10.
  return (10 - sum % 10) % 10;
}

std::string ExpandUpcE(std::string_view d) {
  std::string upc_a = "0";
  // The sixth digit chooses the expansion, and every case yields 11 digits after the leading
  // number-system 0. For "123455", the default case gives "0" + "12345" + "0000" + "5" =
  // "01234500005".
  switch (d[5]) {
    case '0': case '1': case '2':
      upc_a += std::string(d.substr(0, 2)) + d[5] + "0000" + std::string(d.substr(2, 3));
      break;
    case '3':
      upc_a += std::string(d.substr(0, 3)) + "00000" + std::string(d.substr(3, 2));
      break;
    case '4':
      upc_a += std::string(d.substr(0, 4)) + "00000" + d[4];
      break;
    default:
      upc_a += std::string(d.substr(0, 5)) + "0000" + d[5];
      break;
  }
  return upc_a;
}

std::optional<EanUpcSymbol> ValidateEanUpc(int symbology, std::string_view text) {
  const EanUpcRow *row = FindRow(symbology);
  if (!row || !AllDigits(text)) return std::nullopt;
  // Exactly the row's digits, or with a check digit in its place after the
  // data (recomputed). More digits would be dropped, or shifted into the
  // add-on, without the caller knowing, so they are refused.
  size_t exact = row->data_digits + row->add_on_digits;
  // For example, EAN-13 accepts 12 digits, or 13 with the 13th ignored. Rows without a check slot
  // accept only the exact count. For UPC-A with a two-digit add-on, a 14-digit text is 11 data
  // digits, an ignored 12th digit, and the add-on.
  bool with_check = row->check_slot && text.size() == exact + 1;
  if (text.size() != exact && !with_check) return std::nullopt;

  std::string_view data = text.substr(0, row->data_digits);
  std::string digits;
  digits.reserve(13);
  // The leading 0 makes UPC-A 13 digits long, so it can be drawn with the EAN-13 layout.
  if (row->upc_a) digits.push_back('0');
  digits.append(data);
  // UPC-E takes its check digit from the expanded UPC-A digits, so its digits end up as six data
  // digits plus one check digit.
  int check = row->layout == Layout::kUpcE ? EanCheckDigit(ExpandUpcE(data)) : EanCheckDigit(digits);
  digits.push_back(char('0' + check));
  // The add-on is the last add_on_digits characters. With 0 add-on digits this is an empty string.
  return EanUpcSymbol{row->layout, std::move(digits), std::string(text.substr(text.size() - row->add_on_digits))};
}

void DrawEanUpc(const EanUpcSymbol &symbol, BarRow &row) {
  const std::string &d = symbol.digits;
  row.AddModules(patterns::kEanNormalGuard);
  switch (symbol.layout) {
    case Layout::kEan13: {
      // The leading digit is not drawn as bars. It only chooses the number sets of the next six
      // digits, and the right half always uses set C.
      std::string_view sets = patterns::kEan13LeadingDigitSets[Digit(d[0])];
      for (int i = 0; i < 6; ++i) AddDigit(d[1 + i], sets[i], row);
      row.AddModules(patterns::kEanCentreGuard);
      for (int i = 7; i < 13; ++i) AddDigit(d[i], 'C', row);
      row.AddModules(patterns::kEanNormalGuard);
      break;
    }
    case Layout::kEan8:
      for (int i = 0; i < 4; ++i) AddDigit(d[i], 'A', row);
      row.AddModules(patterns::kEanCentreGuard);
      for (int i = 4; i < 8; ++i) AddDigit(d[i], 'C', row);
      row.AddModules(patterns::kEanNormalGuard);
      break;
    case Layout::kUpcE: {
      // The check digit d[6] chooses the sets and is not drawn itself. UPC-E has no centre guard
      // and ends with its special guard.
      std::string_view sets = patterns::kUpcESets[Digit(d[6])];
      for (int i = 0; i < 6; ++i) AddDigit(d[i], sets[i], row);
      row.AddModules(patterns::kUpcESpecialGuard);
      break;
    }
  }
  if (!symbol.add_on.empty()) DrawAddOn(symbol.add_on, row);
}

}  // namespace rw
