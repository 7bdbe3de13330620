// The process-wide table of open handles. Callers hold tokens, not
// addresses: a token names a slot and the generation of its occupant, so a
// stale, forged or recycled value never reaches a live object.
#pragma once

#include <memory>

#include "sdk/handle.h"

namespace rw {

class Registry {
 public:
  static constexpr int kEntries = 100;

  static Registry &Instance();

  // Takes ownership and returns the caller's token, or null when the table
  // is full (the handle is then given back through `handle`).
  void *Register(std::unique_ptr<Handle> &handle);
  // Pins a live handle for the duration of a call: the object, or null.
  Handle *Acquire(void *token);
  // Drops one reference; the last one destroys the handle. True when it did.
  bool Release(void *token);

 private:
  Registry() = default;
};

// Drops the reference that the open created, at most once per handle.
void DropOpenReference(Handle &handle);

// Pins a handle for one scope: the frame of every exported function.
class HandleRef {
 public:
  explicit HandleRef(void *token) : token_(token), handle_(token ? Registry::Instance().Acquire(token) : nullptr) {}
  ~HandleRef() {
    if (handle_) Registry::Instance().Release(token_);
  }
  HandleRef(const HandleRef &) = delete;
  HandleRef &operator=(const HandleRef &) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  Handle *operator->() const { return handle_; }
  Handle &operator*() const { return *handle_; }
  Handle *get() const { return handle_; }

 private:
  void *token_;
  Handle *handle_;
};

}  // namespace rw
