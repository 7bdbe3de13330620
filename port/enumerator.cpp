#include "port/enumerator.h"

namespace rw {

// An entry is copied only when it fits with the list's final terminator
// still behind it, so the buffer always holds a well-formed list.
int VqEnumerator::Enumerate(char *buffer, int size, int *needed) {
  int count = 0, used = 0, need = 0;
  if (buffer == nullptr) size = 0;
  if (size > 0) buffer[0] = '\0';
  for (const std::string &e : Entries()) {
    const int len = static_cast<int>(e.size());
    need += len + 2;
    if (len + 1 < size - used) {
      e.copy(buffer + used, e.size());
      buffer[used + len] = '\0';
      buffer[used + len + 1] = '\0';
      used += len + 1;
      ++count;
    }
  }
  if (needed) *needed = need;
  return count;
}

int VqEnumerator::EnumerateW(uint16_t *buffer, int size, int *needed) {
  const int units = buffer == nullptr ? 0 : size / 2;
  int count = 0, used = 0, need = 0;
  if (units > 0) buffer[0] = 0;
  for (const std::string &e : Entries()) {
    const int len = static_cast<int>(e.size());
    need += 2 * len + 4;
    if (len + 1 < units - used) {
      for (int i = 0; i < len; ++i) buffer[used + i] = static_cast<unsigned char>(e[static_cast<size_t>(i)]);
      buffer[used + len] = 0;
      buffer[used + len + 1] = 0;
      used += len + 1;
      ++count;
    }
  }
  if (needed) *needed = need;
  return count;
}

}  // namespace rw
