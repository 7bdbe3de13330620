// Process-wide state that library threads may still touch while the
// process ends: built on first use and never destroyed, so that a thread
// running during static destruction finds it intact.
#pragma once

#include <utility>

namespace rw {

template <class T>
class NeverDestroyed {
 public:
  template <class... Args>
  explicit NeverDestroyed(Args &&...args) : value_(std::forward<Args>(args)...) {}
  NeverDestroyed(const NeverDestroyed &) = delete;
  NeverDestroyed &operator=(const NeverDestroyed &) = delete;
  // The member of a union is not destroyed with it.
  ~NeverDestroyed() {}

  T &Get() { return value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace rw
