// Any text as a MAC address and as a dotted address: what parses prints
// back as the text it came from (up to the case of the hexadecimal digits
// and the separators) or as an address that parses to the same bytes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/config_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);  // the parsers stop at its first 00
  if (const auto mac = rw::ParseMacText(text.c_str())) {
    const std::string back = rw::MacText(*mac);
    for (size_t i = 0; i < back.size(); ++i)
      if (i % 3 != 2 && std::toupper(static_cast<unsigned char>(text[i])) != back[i]) std::abort();
  }
  if (const auto address = rw::ParseDottedIPv4(text.c_str())) {
    std::string back;
    for (uint8_t part : *address) back += (back.empty() ? "" : ".") + std::to_string(part);
    if (rw::ParseDottedIPv4(back.c_str()) != address) std::abort();
  }
  return 0;
}
