// Owns one library handle and closes it.
#pragma once

#include <rollwise.h>

#include <utility>

namespace rwcli {

// Move-only owner of one library handle; every handle, however it was opened, is closed with
// JX_Port_Close.
class Handle {
 public:
  Handle() = default;
  explicit Handle(JX_HANDLE h) : h_(h) {}
  ~Handle() { Reset(); }
  Handle(Handle &&other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle &operator=(Handle &&other) noexcept {
    // Without this check, a self-move would close the handle and then keep it.
    if (this != &other) {
      Reset();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;

  JX_HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void Reset() {
    if (h_) JX_Port_Close(h_);
    h_ = nullptr;
  }

 private:
  JX_HANDLE h_ = nullptr;
};

}  // namespace rwcli
