// The frame of every exported function: nothing throws across the C
// boundary, and the calling thread's failure reason starts each call clear
// and is logged as the call returns (base/last_error.h). A failure that
// escapes the work becomes the function's failure value and its reason.
#pragma once

#include <new>

#include "base/last_error.h"
#include "rollwise.h"

namespace rw {

template <class R, class Fn>
R Guarded(R failure, Fn &&fn) noexcept {
  CallScope call;
  try {
    return fn();
  } catch (const std::bad_alloc &) {
    SetLastError(ROLLWISE_E_NO_MEMORY, "memory ran out");
  } catch (...) {
    SetLastError(ROLLWISE_E_INTERNAL, "unexpected internal failure");
  }
  return failure;
}

template <class Fn>
void GuardedVoid(Fn &&fn) noexcept {
  CallScope call;
  try {
    fn();
  } catch (const std::bad_alloc &) {
    SetLastError(ROLLWISE_E_NO_MEMORY, "memory ran out");
  } catch (...) {
    SetLastError(ROLLWISE_E_INTERNAL, "unexpected internal failure");
  }
}

}  // namespace rw
