#include "printer/code128_auto.h"

namespace rw {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t DigitRun(std::string_view text, size_t at) {
  size_t n = 0;
  while (at + n < text.size() && IsDigit(text[at + n])) ++n;
  return n;
}

// Code C pays off from four digits on. A B segment ends in front of such a
// run; when the run is odd its first digit stays in B, so that C gets an
// even run and no digit is left over.
size_t CodeBLength(std::string_view text, size_t at) {
  size_t q = at;
  while (q < text.size()) {
    if (!IsDigit(text[q])) {
      ++q;
      continue;
    }
    const size_t run = DigitRun(text, q);
    if (run < 4) {
      q += run;
      continue;
    }
    if (run % 2 == 1) ++q;
    break;
  }
  return q - at;
}

}  // namespace

std::vector<uint8_t> BuildCode128AutoData(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(4 * text.size());  // never exceeded: a one-character B segment, the dearest, costs 3 bytes
  size_t p = 0;
  while (p < text.size()) {
    const size_t digits = DigitRun(text, p);
    if (digits >= 4) {
      out.push_back('{');
      out.push_back('C');
      // An odd last digit is left for the next segment.
      for (size_t pair = 0; pair < digits / 2; ++pair, p += 2)
        out.push_back(static_cast<uint8_t>((text[p] - '0') * 10 + (text[p + 1] - '0')));
    } else {
      // At p there is a non-digit or a short run, so n >= 1 and p advances.
      const size_t n = CodeBLength(text, p);
      out.push_back('{');
      out.push_back('B');
      out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(p),
                 text.begin() + static_cast<std::ptrdiff_t>(p + n));
      p += n;
    }
  }
  return out;
}

}  // namespace rw
