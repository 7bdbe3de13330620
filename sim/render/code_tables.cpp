#include "sim/render/code_tables.h"

#include <cstddef>

namespace rwsim {
namespace {

// Table 1, Katakana: block and box-drawing characters at 80h-9Fh, the
// half-width katakana of JIS X 0201 at A1h-DFh, more graphics, card suits
// and the kanji of dates and prices at E0h-FFh. Receipt software draws its
// ruled lines with 90h-9Fh here.
constexpr std::array<char32_t, 128> MakeKatakana() {
  std::array<char32_t, 128> t{};
  const char32_t graphics[32] = {U'▁', U'▂', U'▃', U'▄', U'▅', U'▆', U'▇', U'█', U'▏', U'▎', U'▍',
                                 U'▌', U'▋', U'▊', U'▉', U'┼', U'┴', U'┬', U'┤', U'├', U'▔', U'─',
                                 U'│', U'▕', U'┌', U'┐', U'└', U'┘', U'╭', U'╮', U'╰', U'╯'};
  for (int i = 0; i < 32; ++i) t[std::size_t(i)] = graphics[i];
  t[0x20] = U' ';
  for (int b = 0xA1; b <= 0xDF; ++b) t[std::size_t(b - 0x80)] = char32_t(0xFF61 + (b - 0xA1));
  const char32_t upper[32] = {U'═',  U'╞',  U'╪',  U'╡',  U'◢',  U'◣',  U'◥',  U'◤',  U'♠',  U'♥',  U'♦',
                              U'♣',  U'●',  U'○',  U'╱',  U'╲',  U'╳',  U'円', U'年', U'月', U'日', U'時',
                              U'分', U'秒', U'〒', U'市', U'区', U'町', U'村', U'人', U'▓',  U' '};
  for (int i = 0; i < 32; ++i) t[std::size_t(0x60 + i)] = upper[i];
  return t;
}

constexpr std::array<char32_t, 128> kKatakana = MakeKatakana();

}  // namespace

const std::array<char32_t, 128> *OwnCodeTable(int table) { return table == 1 ? &kKatakana : nullptr; }

const char *CodeTableIconvName(int table) {
  switch (table) {
    case 2: return "CP850";
    case 3: return "CP860";
    case 4: return "CP863";
    case 5: return "CP865";
    case 16: return "CP1252";
    case 17: return "CP866";
    case 18: return "CP852";
    case 19: return "CP858";
    default: return "CP437";
  }
}

}  // namespace rwsim
