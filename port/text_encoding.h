// Conversion of the SDK's wide text (UTF-16 in machine order) to the byte
// encodings that printers take: "UTF-8", "GBK", "BIG5", "SHIFT-JIS", "EUC-KR".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rw {

// Number of 16-bit units before the terminating zero.
size_t WideLength(const uint16_t *text);

// Converts `text` (up to its first zero unit) to `target`. Nothing when the
// target is unknown, a character has no code in it, or the input is broken,
// with the reason recorded (which character, which encoding).
std::optional<std::string> ConvertWideText(const uint16_t *text, const char *target);

// Decodes bytes in the system's own multi-byte encoding (the environment's
// locale on Linux, the ANSI code page on Windows) without touching the
// process locale; bytes it cannot decode count one unit each, 80h and
// above as wide.
std::u16string DecodeEnvironmentText(const char *text);

}  // namespace rw
