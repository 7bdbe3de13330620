// The frame of every exported function that takes a handle: nothing
// throws across the C boundary, and the handle is pinned for the whole call.
#pragma once

#include "base/guarded.h"
#include "sdk/registry.h"

namespace rw {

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
