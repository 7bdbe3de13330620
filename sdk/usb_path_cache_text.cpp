/*
 * Converts between the cache's entry list and the settings file text. Entries become
 * percent-encoded "name=path" lines under [Port]. Parsing decodes each [Port] key and value back,
 * dropping pairs that fail to decode. Length checks keep every written line within the INI
 * reader's limit.
 */
#include "sdk/usb_path_cache_text.h"

#include <cstring>
#include <optional>

#include "port/hex_digits.h"
#include "port/ini_text.h"

namespace rw {
namespace {

constexpr const char *kSection = "Port";

// The NUL check keeps strchr from matching the set's own terminator.
bool Plain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("-._,/@+\\", c) != nullptr);
}

std::string Encode(const std::string &text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Any other byte becomes %XX in upper-case hex, so ':' (0x3A) becomes "%3A" and '=' becomes
      // "%3D".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Nothing for a broken escape or an empty or NUL-holding result.
std::optional<std::string> Decode(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // Testing p[1] before p[2] stops at the terminator, so a '%' at the end never reads past the
    // string.
    auto byte = p[1] && p[2] ? ParseHexDigits(std::string_view(p + 1, 2), 2) : std::nullopt;
    if (!byte || *byte == 0) return std::nullopt;
    out += static_cast<char>(*byte);
    p += 2;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string Line(const std::string &name, const std::string &path) { return Encode(name) + "=" + Encode(path); }

size_t LineLimit() { return IniLineLimit(); }

}  // namespace

void SetUsbPathEntry(UsbPathEntries &entries, std::string name, std::string path) {
  std::erase_if(entries, [&](const auto &e) { return e.first == name; });
  entries.emplace_back(std::move(name), std::move(path));
}

UsbPathEntries ParseUsbPathText(std::string_view text) {
  UsbPathEntries entries;
  ParseIniText(std::string(text), [&](const char *section, const char *name, const char *value) {
    if (std::strcmp(section, kSection) != 0) return;
    auto n = Decode(name), v = Decode(value);
    if (n && v) SetUsbPathEntry(entries, std::move(*n), std::move(*v));
  });
  return entries;
}

bool UsbPathEntryFits(const std::string &name, const std::string &path) {
  // The limit applies to the encoded line, which can be up to three times the raw length.
  return !name.empty() && !path.empty() && Line(name, path).size() <= LineLimit();
}

std::string FormatUsbPathText(const UsbPathEntries &entries) {
  std::string text = "; USB printer names and the device paths they last opened\n[Port]\n";
  for (const auto &[name, path] : entries)
    if (UsbPathEntryFits(name, path)) text += Line(name, path) + "\n";
  return text;
}

}  // namespace rw
