/*
 * Helpers that refuse a caller's argument: each formats a reason, records it under
 * ROLLWISE_E_INVALID_ARGUMENT through SetLastErrorV and returns 0, so a caller can return the
 * result directly. The narrower helpers all lead into InvalidArgument.
 */
#include "printer/argument_reasons.h"

#include <cstdarg>
#include <cstdio>

#include "base/last_error.h"
#include "rollwise.h"

namespace rw {

int InvalidArgument(const char *format, ...) {
  va_list args;
  va_start(args, format);
  SetLastErrorV(ROLLWISE_E_INVALID_ARGUMENT, format, args);
  va_end(args);
  return 0;
}

int NullArgument(const char *name) { return InvalidArgument("%s is null", name); }

int NegativeArgument(const char *name, int64_t value) {
  return InvalidArgument("%s is %lld; it cannot be negative", name, static_cast<long long>(value));
}

bool DataAndLengthValid(const void *data, int length) {
  // The refusal returns 0, and comparing it with != 0 turns that into false while the reason stays
  // recorded. For example, -5 records "length is -5; it cannot be negative".
  if (length < 0) return NegativeArgument("length", length) != 0;
  if (data == nullptr && length > 0) return InvalidArgument("data is null while length is %d", length) != 0;
  return true;
}

int CommandTooLong(const char *what, uint64_t length, uint64_t limit) {
  return InvalidArgument("%s is %llu bytes, over the limit of %llu bytes of one command", what,
                         static_cast<unsigned long long>(length), static_cast<unsigned long long>(limit));
}

}  // namespace rw
