// The frame of every exported function: nothing throws across the C
// boundary. A failure that escapes the work becomes the function's failure
// value and a line on the debug channel.
#pragma once

#include <new>

#include "base/debug_channel.h"

namespace rw {

template <class R, class Fn>
R Guarded(R failure, Fn &&fn) noexcept {
  try {
    return fn();
  } catch (const std::bad_alloc &) {
    DebugText("rollwise: out of memory\n");
  } catch (...) {
    DebugText("rollwise: internal error\n");
  }
  return failure;
}

template <class Fn>
void GuardedVoid(Fn &&fn) noexcept {
  try {
    fn();
  } catch (...) {
    DebugText("rollwise: internal error\n");
  }
}

}  // namespace rw
