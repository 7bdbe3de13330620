#include "printer_app/text_clean.h"

#include <cstdint>

namespace printer_app {
namespace {

// Length of the valid UTF-8 sequence at `p`, or 0.
size_t Utf8Length(std::string_view s, size_t i, uint32_t *code) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  const uint8_t lead = b(0);
  size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not text.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return n;
}

}  // namespace

std::vector<std::string> CleanTextPages(std::string_view text) {
  std::vector<std::string> pages(1);
  size_t column = 0;
  auto end_line = [&] {
    pages.back() += '\n';
    column = 0;
  };
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    size_t n = Utf8Length(text, i, &code);
    if (n == 0) {
      pages.back() += '?';
      ++column;
      ++i;
      continue;
    }
    if (code == '\r') {
      end_line();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (code == '\n') {
      end_line();
    } else if (code == '\t') {
      size_t spaces = 8 - column % 8;
      pages.back().append(spaces, ' ');
      column += spaces;
    } else if (code == '\f') {
      if (column) end_line();
      pages.emplace_back();
    } else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || (code == 0xFEFF && i == 0)) {
      // Dropped: commands and invisible marks.
    } else {
      pages.back().append(text.substr(i, n));
      ++column;
    }
    i += n;
  }
  if (column) end_line();
  // A final form feed (common at the end of text files) opens no empty page.
  if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

}  // namespace printer_app
