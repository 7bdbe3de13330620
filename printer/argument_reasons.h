// Refusing an argument before anything is sent: each records why
// (ROLLWISE_E_INVALID_ARGUMENT) and returns 0, the refused call's result.
#pragma once

#include <cstdint>

#include "base/printf_format.h"

namespace rw {

int InvalidArgument(const char *format, ...) __attribute__((format(ROLLWISE_PRINTF, 1, 2)));
// "`name` is null"
int NullArgument(const char *name);
// "`name` is -3; it cannot be negative"
int NegativeArgument(const char *name, int64_t value);
// Caller bytes with their count: a negative count, or a null pointer with
// a positive one, is refused (false, with the reason).
bool DataAndLengthValid(const void *data, int length);
// A command longer than one write can carry.
int CommandTooLong(const char *what, uint64_t length, uint64_t limit);

}  // namespace rw
