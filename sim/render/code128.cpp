/*
 * Encodes host-chosen Code 128 data into modules and human-readable text in one pass. Brace
 * sequences become set switches, shift and function values, while other bytes become values of the
 * current set. A weighted checksum and the stop pattern follow, and each value expands into bar
 * and space widths from the pattern table.
 */
#include "sim/render/code128.h"

namespace rwsim {
namespace {

// Bar and space widths of the symbol values 0 to 105, then the stop pattern.
const char *const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

enum : int { kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102, kFnc2 = 97,
             kFnc3 = 96, kStartA = 103, kStop = 106 };

// Value of character b in set A (0) or B (1), or -1.
int CharValue(int set, uint8_t b) {
  // Set A takes control bytes below 0x20 (values from 64) and 0x20 to 0x5F; set B takes 0x20 to
  // 0x7F; anything else is -1.
  if (set == 0) return b < 0x20 ? b + 64 : b < 0x60 ? b - 0x20 : -1;
  return b >= 0x20 && b < 0x80 ? b - 0x20 : -1;
}

}  // namespace

std::optional<LinearSymbol> EncodeCode128(const uint8_t *data, size_t n, std::string *error) {
  auto fail = [&](const char *why) -> std::optional<LinearSymbol> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Fewer than two bytes or no leading set sequence is rejected; when `error` is non-null it
  // receives the reason.
  if (n < 2 || data[0] != '{' || data[1] < 'A' || data[1] > 'C')
    return fail("Code 128 data must begin with {A, {B or {C");

  LinearSymbol symbol;
  std::vector<int> values;
  int set = data[1] - 'A';  // 0 A, 1 B, 2 C
  // The start value is kStartA plus the set index, so {B starts with 104.
  values.push_back(kStartA + set);
  bool shifted = false;
  size_t characters = 0;

  for (size_t i = 2; i < n;) {
    const uint8_t b = data[i];
    if (b == '{') {
      if (i + 1 >= n) return fail("Code 128 data ends inside a { sequence");
      const uint8_t s = data[i + 1];
      i += 2;
      if (s >= 'A' && s <= 'C') {
        const int next = s - 'A';
        // Naming the set already in use adds no symbol value.
        if (next != set) values.push_back(next == 0 ? kCodeA : next == 1 ? kCodeB : kCodeC);
        set = next;
        continue;
      }
      switch (s) {
        case 'S':
          if (set == 2) return fail("Code 128 shift inside code set C");
          values.push_back(kShift);
          shifted = true;
          continue;
        case '1': values.push_back(kFnc1); continue;
        case '2': values.push_back(kFnc2); continue;
        case '3': values.push_back(kFnc3); continue;
        case '4':
          if (set == 2) return fail("Code 128 FNC4 inside code set C");
          // FNC4 shares its value with the current set's code-switch value: 101 in set A, 100 in
          // set B.
          values.push_back(set == 0 ? kCodeA : kCodeB);
          continue;
        case '{':
          break;  // a literal brace, handled as a character below
        default:
          return fail("Code 128 data holds an unknown { sequence");
      }
      --i;  // points at the second brace, which is the character
    }
    const uint8_t c = data[i++];
    if (set == 2) {
      if (c > 99) return fail("Code 128 code set C takes values 0 to 99");
      // In set C the byte itself is the value and stands for two digits of text; for example 7
      // gives "07".
      values.push_back(c);
      symbol.text += char('0' + c / 10);
      symbol.text += char('0' + c % 10);
    } else {
      const int value = CharValue(shifted ? 1 - set : set, c);
      if (value < 0) return fail("character not in the Code 128 code set");
      values.push_back(value);
      // Only printable ASCII reaches the human-readable text; control characters from set A are
      // encoded but not shown.
      if (c >= 0x20 && c < 0x7F) symbol.text += char(c);
    }
    // A shift lasts for exactly one character.
    shifted = false;
    ++characters;
  }
  // Data made only of sequences, such as "{B{1", is rejected.
  if (characters == 0) return fail("Code 128 data holds no characters");

  long sum = values[0];
  // Each value after the start is weighted by its position; for "{BA": 104 + 1 x 33 = 137, and 137
  // mod 103 = 34 is the check value.
  for (size_t k = 1; k < values.size(); ++k) sum += long(k) * values[k];
  values.push_back(int(sum % 103));
  values.push_back(kStop);

  for (int value : values) {
    bool bar = true;
    // Each width digit adds that many modules, alternating bar and space and starting with a bar.
    for (const char *w = kPatterns[value]; *w; ++w, bar = !bar)
      symbol.modules.insert(symbol.modules.end(), size_t(*w - '0'), bar ? 1 : 0);
  }
  return symbol;
}

}  // namespace rwsim
