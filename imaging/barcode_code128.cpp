// Code 128: automatic code sets (plain, with FNC1, with a GTIN check digit)
// and explicit control bytes.
#include <algorithm>

#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

using namespace patterns;

enum class CodeSet { A, B, C };

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsControl(unsigned char c) { return c < 32; }
bool IsLowerRange(unsigned char c) { return c >= 96 && c <= 127; }

uint8_t ValueInA(unsigned char c) { return static_cast<uint8_t>(c < 32 ? c + 64 : c - 32); }
uint8_t ValueInB(unsigned char c) { return static_cast<uint8_t>(c - 32); }

size_t DigitRun(std::string_view text, size_t at) {
  size_t k = 0;
  while (at + k < text.size() && IsDigit(text[at + k])) ++k;
  return k;
}

void AppendCheck(std::vector<uint8_t> &values) {
  int sum = values[0];
  for (size_t p = 1; p < values.size(); ++p) sum += static_cast<int>(p) * values[p];
  values.push_back(static_cast<uint8_t>(sum % 103));
}

CodeSet AutomaticStart(std::string_view t, bool fnc1) {
  auto first = static_cast<unsigned char>(t[0]);
  if (IsControl(first)) return CodeSet::A;
  if (!IsDigit(first)) return CodeSet::B;
  size_t k = DigitRun(t, 0);
  if (k >= 4) return CodeSet::C;
  if (k < t.size()) return IsControl(t[k]) ? CodeSet::A : CodeSet::B;
  return fnc1 ? CodeSet::B : CodeSet::C;
}

std::vector<uint8_t> EncodeAutomatic(std::string_view t, bool fnc1) {
  std::vector<uint8_t> v;
  v.reserve(t.size() + 8);
  CodeSet set = AutomaticStart(t, fnc1);
  v.push_back(set == CodeSet::A ? kC128StartA : set == CodeSet::B ? kC128StartB : kC128StartC);
  if (fnc1) v.push_back(kC128Fnc1);

  const size_t n = t.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
  size_t p = 0;
  while (p < n) {
    unsigned char c = at(p);
    bool has_next = p + 1 < n;
    if (set == CodeSet::C) {
      if (IsDigit(c) && has_next && IsDigit(at(p + 1))) {
        v.push_back(static_cast<uint8_t>((c - '0') * 10 + (at(p + 1) - '0')));
        p += 2;
      } else if (has_next && IsControl(c) && IsControl(at(p + 1))) {
        v.push_back(kC128CodeA);
        set = CodeSet::A;
      } else {
        v.push_back(kC128CodeB);
        set = CodeSet::B;
      }
      continue;
    }
    // A long enough digit run goes to set C; an odd run leaves its first
    // digit in the current set so that pairs fill set C exactly.
    size_t k = DigitRun(t, p);
    if (k >= 4) {
      if (k % 2 == 1) {
        v.push_back(ValueInB(c));
        ++p;
      }
      v.push_back(kC128CodeC);
      set = CodeSet::C;
      continue;
    }
    if (set == CodeSet::A && IsLowerRange(c)) {
      if (has_next && IsControl(at(p + 1))) {
        v.push_back(kC128Shift);
        v.push_back(ValueInB(c));
        ++p;
      } else {
        v.push_back(kC128CodeB);
        set = CodeSet::B;
      }
      continue;
    }
    if (set == CodeSet::B && IsControl(c)) {
      if (!(has_next && IsLowerRange(at(p + 1)))) {
        v.push_back(kC128CodeA);
        set = CodeSet::A;
      } else {
        v.push_back(kC128Shift);
        v.push_back(ValueInA(c));
        ++p;
      }
      continue;
    }
    v.push_back(set == CodeSet::A ? ValueInA(c) : ValueInB(c));
    ++p;
  }
  AppendCheck(v);
  return v;
}

// An ordinary byte (0-127) in set A or B, or nothing where the set has no
// such character.
std::optional<uint8_t> OrdinaryValue(CodeSet set, unsigned char c) {
  if (set == CodeSet::A) {
    if (IsLowerRange(c)) return std::nullopt;
    return ValueInA(c);
  }
  if (IsControl(c)) return std::nullopt;
  return ValueInB(c);
}

std::optional<std::vector<uint8_t>> EncodeExplicit(std::string_view t) {
  std::vector<uint8_t> v;
  v.reserve(t.size() + 4);
  auto at = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
  size_t p = 0;
  CodeSet set = CodeSet::B;
  if (at(0) >= 151 && at(0) <= 153) {
    set = at(0) == 151 ? CodeSet::A : at(0) == 152 ? CodeSet::B : CodeSet::C;
    p = 1;
  }
  v.push_back(set == CodeSet::A ? kC128StartA : set == CodeSet::B ? kC128StartB : kC128StartC);

  while (p < t.size()) {
    unsigned char c = at(p);
    if (c >= 128) {
      // The control bytes carry symbol values directly. In set A the value
      // of byte 149 and in set B that of byte 148 is FNC4, as the table of
      // values has it.
      if (set == CodeSet::C && c >= 144 && c <= 147) return std::nullopt;
      switch (c) {
        case 144: v.push_back(kC128Fnc3); break;
        case 145: v.push_back(kC128Fnc2); break;
        case 146: {
          // SHIFT makes the next character one of the other set; encoding
          // it in the current set would have a reader change it.
          if (p + 1 >= t.size() || at(p + 1) >= 128) return std::nullopt;
          auto shifted = OrdinaryValue(set == CodeSet::A ? CodeSet::B : CodeSet::A, at(p + 1));
          if (!shifted) return std::nullopt;
          v.push_back(kC128Shift);
          v.push_back(*shifted);
          p += 2;
          continue;
        }
        case 147: v.push_back(kC128CodeC); set = CodeSet::C; break;
        case 148: v.push_back(kC128CodeB); set = CodeSet::B; break;
        case 149: v.push_back(kC128CodeA); set = CodeSet::A; break;
        case 150: v.push_back(kC128Fnc1); break;
        default: return std::nullopt;
      }
      ++p;
      continue;
    }
    if (set == CodeSet::C) {
      if (!IsDigit(c) || p + 1 >= t.size() || !IsDigit(at(p + 1))) return std::nullopt;
      v.push_back(static_cast<uint8_t>((c - '0') * 10 + (at(p + 1) - '0')));
      p += 2;
      continue;
    }
    auto value = OrdinaryValue(set, c);
    if (!value) return std::nullopt;
    v.push_back(*value);
    ++p;
  }
  AppendCheck(v);
  return v;
}

}  // namespace

std::optional<std::vector<uint8_t>> ValidateCode128(int symbology, std::string_view text) {
  if (text.empty()) return std::nullopt;
  switch (symbology) {
    case ROLLWISE_BARCODE_CODE128:
    case ROLLWISE_BARCODE_CODE128_FNC1:
      if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; }))
        return std::nullopt;
      return EncodeAutomatic(text, symbology == ROLLWISE_BARCODE_CODE128_FNC1);
    case ROLLWISE_BARCODE_CODE128_EXPLICIT:
      return EncodeExplicit(text);
    case ROLLWISE_BARCODE_CODE128_GTIN: {
      // Over 100 digits the symbol could not carry them all; refuse rather
      // than drop the rest.
      if (text.size() < 13 || text.size() > 100) return std::nullopt;
      if (!std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); })) return std::nullopt;
      int sum = 0;
      for (size_t i = 0; i < 13; ++i) sum += (i % 2 == 0 ? 3 : 1) * (text[i] - '0');
      std::string with_check(text);
      with_check += char('0' + (10 - sum % 10) % 10);
      return EncodeAutomatic(with_check, false);
    }
    default:
      return std::nullopt;
  }
}

void DrawCode128(const std::vector<uint8_t> &values, BarRow &row) {
  for (uint8_t v : values) row.AddWidths(kCode128[v]);
  row.AddWidths(kCode128Stop);
}

}  // namespace rw
