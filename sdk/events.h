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
  // `name` names the event in failure reasons ("port opened").
  explicit EventList(const char *name) : name_(name) {}
  int Add(Fn fn, void *priv) {
    if (fn == nullptr) {
      SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s callback is null", name_);
      return 0;
    }
    std::lock_guard lock(mutex_);
    for (auto &s : subs_) {
      if (s.fn == fn) {
        SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the callback is already subscribed to the %s event", name_);
        return 0;
      }
    }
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
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the callback is not subscribed to the %s event", name_);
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
  const char *name_;
  std::mutex mutex_;
  std::vector<Sub> subs_;
  std::atomic<int> size_{0};
};

struct Events {
  EventList<JX_PortOpenedCallback> opened{"port opened"};
  EventList<JX_PortOpenFailedCallback> openFailed{"port open failed"};
  EventList<JX_PortClosedCallback> closed{"port closed"};
  EventList<JX_PortReceivedCallback> received{"port received"};
  EventList<JX_PortWrittenCallback> written{"port written"};
  EventList<JX_PrinterPrintedCallback> printed{"printer printed"};
  EventList<JX_PrinterReceivedCallback> printerReceived{"printer received"};
  EventList<JX_PrinterStatusCallback> status{"printer status"};
};

// Never destroyed: library threads may fire events while the process ends.
Events &GlobalEvents();

}  // namespace rw
