// A Windows handle owned by one object, closed when it goes.
#pragma once

#include <windows.h>

#include <utility>

namespace rw {

// Owns one Windows handle and closes it with CloseHandle on Reset or destruction; both
// INVALID_HANDLE_VALUE and null count as empty and are never closed. A move hands the handle over
// and leaves the source INVALID_HANDLE_VALUE, copying is deleted, and Release gives the handle up
// without closing it.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle &&o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle &operator=(UniqueHandle &&o) noexcept {
    if (this != &o) Reset(std::exchange(o.h_, INVALID_HANDLE_VALUE));
    return *this;
  }
  UniqueHandle(const UniqueHandle &) = delete;
  UniqueHandle &operator=(const UniqueHandle &) = delete;

  HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (*this) ::CloseHandle(h_);
    h_ = h;
  }
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace rw
