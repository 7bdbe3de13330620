// The exported port lists: serial ports, parallel printers and USB
// printers, in the enumerators' list form.
#include <cstring>

#include "base/guarded.h"
#include "port/platform_ports.h"
#include "rollwise.h"

using namespace rw;

namespace {

// The entries a list in `buffer` holds and the bytes they use (each text
// with its terminator), never looking past `size`.
int CountListed(const char *buffer, int size, int *used) {
  int count = 0, at = 0;
  while (buffer != nullptr && at < size && buffer[at] != '\0') {
    const size_t length = strnlen(buffer + at, static_cast<size_t>(size - at));
    if (at + static_cast<int>(length) >= size) break;
    at += static_cast<int>(length) + 1;
    ++count;
  }
  *used = at;
  return count;
}

// A buffer the list cannot be written into is refused (the needed size is
// still reported).
bool Writable(char *buffer, int size, const char *what) {
  if (size < 0)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s buffer size %d is negative", what, size);
  else if (buffer == nullptr && size > 0)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s buffer of %d bytes is a null pointer", what, size);
  else
    return true;
  return false;
}

// Records why the list came out empty: a folder of the device tree that
// could not be read, or a buffer too small for the first entry.
void RecordEmpty(int count, const std::string &failure, int size, int needed, const char *what) {
  if (count > 0) return;
  if (!failure.empty())
    SetLastError(ROLLWISE_E_IO, "cannot list the %s: %s", what, failure.c_str());
  else if (size > 0 && needed > 0)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s list needs %d bytes; the buffer has %d", what, needed, size);
}

int List(std::unique_ptr<VqEnumerator> (*make)(), char *buffer, int size, int *needed, const char *what) {
  return Guarded(0, [&] {
    if (!Writable(buffer, size, what)) buffer = nullptr, size = 0;
    const auto enumerator = make();
    int need = 0;
    const int count = enumerator->Enumerate(buffer, size, &need);
    if (needed) *needed = need;
    if (LastErrorCode() == ROLLWISE_E_OK) RecordEmpty(count, enumerator->FailureReason(), size, need, what);
    return count;
  });
}

}  // namespace

int JX_Port_EnumCom(char *buffer, int size, int *needed) {
  return List(NewComEnumerator, buffer, size, needed, "serial port");
}

int JX_Port_EnumLpt(char *buffer, int size, int *needed) {
  return List(NewLptEnumerator, buffer, size, needed, "parallel port");
}

// The identifier names of every printer interface, then their device
// paths, as one list.
int JX_Port_EnumUsb(char *buffer, int size, int *needed) {
  return Guarded(0, [&] {
    const char *what = "USB printer";
    if (!Writable(buffer, size, what)) buffer = nullptr, size = 0;
    const auto identifiersList = NewUsbIdentifierEnumerator(), pathsList = NewUsbPathEnumerator();
    VqEnumerator &identifiers = *identifiersList, &paths = *pathsList;
    int needIdentifiers = 0, needPaths = 0, used = 0, usedByPaths = 0;
    identifiers.Enumerate(buffer, size, &needIdentifiers);
    int count = CountListed(buffer, size, &used);
    paths.Enumerate(buffer ? buffer + used : nullptr, size - used, &needPaths);
    count += CountListed(buffer ? buffer + used : nullptr, size - used, &usedByPaths);
    if (needed) *needed = needIdentifiers + needPaths;
    if (LastErrorCode() == ROLLWISE_E_OK)
      RecordEmpty(count, !identifiers.FailureReason().empty() ? identifiers.FailureReason() : paths.FailureReason(), size,
                  needIdentifiers + needPaths, what);
    return count;
  });
}
