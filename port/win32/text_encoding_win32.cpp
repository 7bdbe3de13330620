// Text conversion through Windows' own code pages (WideCharToMultiByte):
// UTF-8 65001, GBK 936, BIG5 950, SHIFT-JIS 932, EUC-KR 949. A character
// with no code in the target is refused as iconv refuses it, never
// replaced by a default character.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/last_error.h"
#include "port/text_encoding.h"
#include "rollwise.h"

namespace rw {
namespace {

struct CodePage {
  const char *name;
  UINT page;
};
constexpr CodePage kCodePages[] = {
    {"UTF-8", 65001}, {"GBK", 936}, {"BIG5", 950}, {"SHIFT-JIS", 932}, {"EUC-KR", 949},
};

UINT PageOf(const char *target) {
  for (const auto &c : kCodePages)
    if (_stricmp(c.name, target) == 0) return c.page;
  return 0;
}

// The bytes of `units` in `page`; false when a character has no code there
// or the text is broken.
bool Convert(UINT page, const wchar_t *units, int count, std::string *out) {
  if (count == 0) {
    out->clear();
    return true;
  }
  BOOL usedDefault = FALSE;
  const DWORD flags = page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL *defaulted = page == CP_UTF8 ? nullptr : &usedDefault;
  const int n = ::WideCharToMultiByte(page, flags, units, count, nullptr, 0, nullptr, defaulted);
  if (n <= 0 || usedDefault) return false;
  out->assign(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(page, flags, units, count, out->data(), n, nullptr, defaulted);
  return !usedDefault;
}

}  // namespace

std::optional<std::string> ConvertWideText(const uint16_t *text, const char *target) {
  if (text == nullptr || target == nullptr) return std::nullopt;
  const UINT page = PageOf(target);
  if (page == 0 || !::IsValidCodePage(page)) {
    SetLastError(ROLLWISE_E_NOT_SUPPORTED, "this system has no converter of text to %s", target);
    return std::nullopt;
  }
  const size_t units = WideLength(text);
  const auto *wide = reinterpret_cast<const wchar_t *>(text);
  std::string out;
  if (Convert(page, wide, static_cast<int>(units), &out)) {
    if (auto nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
    return out;
  }
  // Find the first character that does not convert, a surrogate pair
  // counting as one, for the reason.
  size_t at = 0;
  bool unmappable = true;
  std::string piece;
  while (at < units) {
    const bool pair = text[at] >= 0xD800 && text[at] <= 0xDBFF && at + 1 < units && text[at + 1] >= 0xDC00 &&
                      text[at + 1] <= 0xDFFF;
    const int width = pair ? 2 : 1;
    if (!Convert(page, wide + at, width, &piece)) {
      unmappable = !(text[at] >= 0xD800 && text[at] <= 0xDFFF);
      break;
    }
    at += static_cast<size_t>(width);
  }
  if (at >= units) at = units - 1;
  SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "character %zu of the text (U+%04X) %s %s", at + 1,
               static_cast<unsigned>(text[at]), unmappable ? "has no code in" : "cannot be converted to", target);
  return std::nullopt;
}

namespace {

// The bytes of the character that starts at `at`: by its lead byte in UTF-8,
// two for a double-byte code page's lead byte, else one.
size_t CharacterLength(UINT page, const char *text, size_t at, size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t n = 1;
  if (page == CP_UTF8)
    n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  else if (::IsDBCSLeadByteEx(page, lead))
    n = 2;
  return std::min(n, length - at);
}

}  // namespace

std::u16string DecodeEnvironmentText(const char *text) {
  std::u16string out;
  if (text == nullptr) return out;
  const UINT page = ::GetACP();
  const size_t length = std::strlen(text);
  out.reserve(length);
  for (size_t at = 0; at < length;) {
    const size_t n = CharacterLength(page, text, at, length);
    wchar_t units[2];
    const int got = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text + at, static_cast<int>(n), units, 2);
    if (got <= 0) {
      // Sign extension: a byte of 80h or above becomes a unit of FF80h or above.
      out.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[at]))));
      ++at;
      continue;
    }
    for (int i = 0; i < got; ++i) out.push_back(static_cast<char16_t>(units[i]));
    at += n;
  }
  return out;
}

}  // namespace rw
