// The lock behind a port's write turn: a timed mutex built from a mutex and
// a condition variable. std::timed_mutex would do, but its timed wait goes
// through pthread_mutex_clocklock, which the thread sanitizer of our
// toolchain does not see, so every turn would be reported as a bad unlock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rw {

class WriteTurnMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    free_.wait(guard, [&] { return !taken_; });
    taken_ = true;
  }
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period> &limit) {
    std::unique_lock guard(mutex_);
    if (!free_.wait_for(guard, limit, [&] { return !taken_; })) return false;
    taken_ = true;
    return true;
  }
  void unlock() {
    {
      std::lock_guard guard(mutex_);
      taken_ = false;
    }
    free_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool taken_ = false;
};

}  // namespace rw
