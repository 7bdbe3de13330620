/*
 * Splits a buffer of back-to-back zero-terminated names: "COM1\0COM2\0\0" gives COM1 and COM2; a
 * null buffer gives nothing.
 */
#include <cstring>

#include "tool/library_enumeration.h"

QStringList ParsePortList(const char *buffer, size_t size) {
  QStringList names;
  if (buffer == nullptr) return names;
  size_t at = 0;
  while (at < size && buffer[at] != '\0') {
    const void *end = std::memchr(buffer + at, '\0', size - at);
    // A final name with no terminator before the buffer's end is dropped.
    if (end == nullptr) break;
    const size_t length = static_cast<const char *>(end) - (buffer + at);
    names << QString::fromLocal8Bit(buffer + at, static_cast<int>(length));
    at += length + 1;
  }
  return names;
}
