// Per-handle state of a layer above the handle layer (the printer commands,
// the maintenance protocol). The handle keeps it without knowing its type:
// the layer makes it on its first use of the handle, and it lives exactly
// as long as the handle.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace rw {

class LayerSlot {
 public:
  LayerSlot() = default;
  LayerSlot(const LayerSlot &) = delete;
  LayerSlot &operator=(const LayerSlot &) = delete;

  // The object in the slot, made by `make()` (a std::unique_ptr<T>) when
  // there is none yet. Only the layer that owns the slot calls this, always
  // with the same T; concurrent first uses make one object.
  template <class T, class Make>
  T &GetOrMake(Make &&make) {
    if (void *p = object_.load(std::memory_order_acquire)) return *static_cast<T *>(p);
    std::lock_guard lock(mutex_);
    if (!owner_) {
      std::unique_ptr<T> made = make();
      owner_ = Owner(made.release(), [](void *p) { delete static_cast<T *>(p); });
      object_.store(owner_.get(), std::memory_order_release);
    }
    return *static_cast<T *>(owner_.get());
  }

 private:
  using Owner = std::unique_ptr<void, void (*)(void *)>;
  std::mutex mutex_;
  Owner owner_{nullptr, nullptr};
  std::atomic<void *> object_{nullptr};
};

}  // namespace rw
