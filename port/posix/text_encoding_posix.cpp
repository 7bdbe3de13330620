/*
 * Converts native-order UTF-16 text to a named character set through iconv, and decodes text in
 * the environment's locale into UTF-16. Each thread caches one iconv descriptor per target name.
 * ConvertWideText resets that descriptor, converts into a buffer sized ahead of time and names the
 * first unit that failed. DecodeEnvironmentText switches the calling thread to the environment's
 * locale only for the decode, and keeps each undecodable byte as one unit instead of dropping it.
 */
#include "port/text_encoding.h"

#include <iconv.h>
#include <locale.h>

#include <bit>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string_view>
#include <vector>

#include "base/last_error.h"
#include "rollwise.h"

namespace rw {
namespace {

// The source encoding follows the host byte order, so the uint16_t units go to iconv just as they
// lie in memory.
constexpr const char *kWideName = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// iconv_open is far dearer than a conversion, so every thread keeps one
// converter per target and resets it before each use.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto &[name, cd] : converters_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(const char *target) {
    auto it = converters_.find(target);
    // A failed iconv_open is cached as (iconv_t)-1 as well, so an unknown target is not opened
    // again on every call, and the destructor skips it.
    if (it == converters_.end()) it = converters_.emplace(target, iconv_open(target, kWideName)).first;
    return it->second;
  }

 private:
  std::map<std::string, iconv_t, std::less<>> converters_;
};

}  // namespace

std::optional<std::string> ConvertWideText(const uint16_t *text, const char *target) {
  if (text == nullptr || target == nullptr) return std::nullopt;
  thread_local ConverterCache cache;
  iconv_t cd = cache.Get(target);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    SetLastError(ROLLWISE_E_NOT_SUPPORTED, "this system has no converter of text to %s", target);
    return std::nullopt;
  }
  // The reset clears any shift state that an earlier conversion left on the cached descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  const size_t units = WideLength(text);
  // Four bytes per unit plus four: 10 units get 44 bytes; a conversion that still runs out of room
  // fails and is reported as "cannot be converted".
  std::string out(4 * units + 4, '\0');
  char *in = reinterpret_cast<char *>(const_cast<uint16_t *>(text));
  size_t inLeft = 2 * units;
  char *outPtr = out.data();
  size_t outLeft = out.size();
  const bool failed = iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1);
  const bool unmappable = failed && errno == EILSEQ;
  if (failed || inLeft != 0) {
    // `in` stops at the first unit that did not convert.
    const size_t at = (2 * units - inLeft) / 2;
    const char *why = unmappable ? "has no code in" : "cannot be converted to";
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "character %zu of the text (U+%04X) %s %s", at + 1,
                 static_cast<unsigned>(text[at]), why, target);
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  // The result is cut at its first NUL byte, so it never carries an embedded NUL.
  if (auto nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
  return out;
}

std::u16string DecodeEnvironmentText(const char *text) {
  std::u16string out;
  if (text == nullptr) return out;
  const size_t length = std::strlen(text);
  out.reserve(length);
  // An empty locale name takes the locale from the environment variables; if newlocale refuses it,
  // env is null and every byte takes the fallback path below.
  locale_t env = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  locale_t previous = env ? uselocale(env) : static_cast<locale_t>(0);
  std::mbstate_t state{};
  size_t at = 0;
  while (at < length) {
    wchar_t wc = 0;
    size_t n = env ? std::mbrtowc(&wc, text + at, length - at, &state) : static_cast<size_t>(-1);
    // 0 means a NUL was decoded, -1 an invalid sequence and -2 an incomplete one at the end; each
    // of these consumes exactly one byte and restarts the shift state.
    if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      // Sign extension: a byte of 80h or above becomes a unit of FF80h or above.
      out.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[at]))));
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    auto cp = static_cast<uint32_t>(wc);
    // Example: U+1F600 minus 10000h is F600h, which gives D800h + 3Dh = D83Dh and DC00h + 200h =
    // DE00h.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    at += n;
  }
  if (env) {
    // The thread's previous locale is put back before env is freed, because a locale still in use
    // must not be freed.
    uselocale(previous);
    freelocale(env);
  }
  return out;
}

}  // namespace rw
