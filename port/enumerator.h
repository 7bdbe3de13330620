// Enumerators fill a caller's buffer with a list of zero-terminated texts
// followed by an empty text, count the entries written and report the
// size a buffer needs for all of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rw {

class VqEnumerator {
 public:
  virtual ~VqEnumerator() = default;
  // `size` in bytes; `needed` (optional) receives text length + 2 summed
  // over every entry, whether or not it fitted.
  virtual int Enumerate(char *buffer, int size, int *needed);
  // The same in 16-bit units; `size` and `needed` in bytes.
  virtual int EnumerateW(uint16_t *buffer, int size, int *needed);
  // Why the last list could not be read whole ("what: the system's
  // reason"); empty when it could.
  virtual std::string FailureReason() const { return {}; }

 protected:
  virtual std::vector<std::string> Entries() = 0;
};

}  // namespace rw
