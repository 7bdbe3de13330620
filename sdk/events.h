// Process-wide event subscriptions. Each event has its own list and lock;
// the lock is held while callbacks run, so callbacks of one event never
// overlap and subscription changes wait for a running fire.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "base/last_error.h"
#include "rollwise.h"

namespace rw {

// Counts the event callbacks running on this thread: a close called from
// inside one must not wait for other events, whose lists this thread may
// be holding.
class CallbackScope {
 public:
  CallbackScope() { ++depth_; }
  ~CallbackScope() { --depth_; }
  CallbackScope(const CallbackScope &) = delete;
  CallbackScope &operator=(const CallbackScope &) = delete;
  static bool Inside() { return depth_ > 0; }

 private:
  static inline thread_local int depth_ = 0;
};

template <class Fn>
class EventList {
 public:
  int Add(Fn fn, void *priv) {
    std::lock_guard lock(mutex_);
    for (auto &s : subs_)
      if (s.fn == fn) return 0;
    if (fn == nullptr) return 0;
    subs_.push_back({fn, priv});
    size_.store(static_cast<int>(subs_.size()), std::memory_order_release);
    return 1;
  }
  int Remove(Fn fn) {
    std::lock_guard lock(mutex_);
    for (auto it = subs_.begin(); it != subs_.end(); ++it) {
      if (it->fn == fn) {
        subs_.erase(it);
        size_.store(static_cast<int>(subs_.size()), std::memory_order_release);
        return 1;
      }
    }
    return 0;
  }
  // Lets hot paths skip all work when nobody listens.
  bool Empty() const { return size_.load(std::memory_order_acquire) == 0; }
  // The firing thread's failure reason is its caller's (a written event
  // fires inside JX_Port_Write): what the callbacks' own calls record is
  // gone when they return.
  template <class... Args>
  void Fire(Args... args) {
    if (Empty()) return;
    LastErrorKeeper keep;
    std::lock_guard lock(mutex_);
    CallbackScope scope;
    for (auto &s : subs_) s.fn(args..., s.priv);
  }

 private:
  struct Sub {
    Fn fn;
    void *priv;
  };
  std::mutex mutex_;
  std::vector<Sub> subs_;
  std::atomic<int> size_{0};
};

struct Events {
  EventList<JX_PortOpenedCallback> opened;
  EventList<JX_PortOpenFailedCallback> openFailed;
  EventList<JX_PortClosedCallback> closed;
  EventList<JX_PortReceivedCallback> received;
  EventList<JX_PortWrittenCallback> written;
  EventList<JX_PrinterPrintedCallback> printed;
  EventList<JX_PrinterReceivedCallback> printerReceived;
  EventList<JX_PrinterStatusCallback> status;
};

// Never destroyed: library threads may fire events while the process ends.
Events &GlobalEvents();

}  // namespace rw
