// The frame of every exported function that takes a handle: nothing
// throws across the C boundary, and the handle is pinned for the whole call.
#pragma once

#include "base/guarded.h"
#include "sdk/registry.h"

namespace rw {

// The kind's name in failure sentences ("a TCP handle").
const char *PortKindName(int kind);
void SetInvalidHandleError(const void *token);
void SetWrongKindError(int wanted, int actual);

// Runs fn(Handle&) with the handle pinned; `failure` for a null, stale or
// unknown handle.
template <class R, class Fn>
R WithHandle(void *token, R failure, Fn &&fn) noexcept {
  return Guarded(failure, [&]() -> R {
    HandleRef ref(token);
    if (!ref) {
      SetInvalidHandleError(token);
      return failure;
    }
    return fn(*ref);
  });
}

// As WithHandle, but only for handles of one port kind.
template <class R, class Fn>
R WithHandleOfKind(void *token, int kind, R failure, Fn &&fn) noexcept {
  return WithHandle(token, failure, [&](Handle &h) -> R {
    if (h.kind != kind) {
      SetWrongKindError(kind, h.kind);
      return failure;
    }
    return fn(h);
  });
}

}  // namespace rw
