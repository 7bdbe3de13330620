// UTF-8 text as the printer lays it out: code points and their width in
// character cells.
#pragma once

#include <string>
#include <string_view>

namespace rwcli {

// Decodes UTF-8; a byte that starts no valid sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string *out, char32_t cp);
std::string EncodeUtf8(std::u32string_view text);
// UTF-16 as the SDK's wide-text functions take it, zero-terminated.
std::u16string EncodeUtf16(std::u32string_view text);

// Cells a character takes in the printer's UTF-8 mode: below U+0100 and
// the half-width katakana one cell, everything else (CJK, symbols) two.
inline int CellWidth(char32_t cp) { return cp < 0x100 || (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2; }

}  // namespace rwcli
