/*
 * Counts wide-text units before the terminating zero; null text counts zero.
 */
#include "port/text_encoding.h"

namespace rw {

size_t WideLength(const uint16_t *text) {
  size_t n = 0;
  if (text)
    while (text[n] != 0) ++n;
  return n;
}

}  // namespace rw
