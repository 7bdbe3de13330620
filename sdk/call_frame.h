// The frame of every exported function: nothing throws across the C
// boundary, and functions that take a handle pin it for the whole call.
#pragma once

#include <new>

#include "base/debug_channel.h"
#include "sdk/registry.h"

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

// Runs fn(Handle&) with the handle pinned; `failure` for a null, stale or
// unknown handle.
template <class R, class Fn>
R WithHandle(void *token, R failure, Fn &&fn) noexcept {
  return Guarded(failure, [&]() -> R {
    HandleRef ref(token);
    if (!ref) return failure;
    return fn(*ref);
  });
}

// As WithHandle, but only for handles of one port kind.
template <class R, class Fn>
R WithHandleOfKind(void *token, int kind, R failure, Fn &&fn) noexcept {
  return WithHandle(token, failure, [&](Handle &h) -> R { return h.kind == kind ? fn(h) : failure; });
}

}  // namespace rw
