#include "sdk/pending_events.h"

namespace rw {

void PendingEvents::Arm() {
  std::lock_guard lock(mutex_);
  armed_ = true;
}

void PendingEvents::Disarm() {
  std::lock_guard lock(mutex_);
  armed_ = false;
  changed_.notify_all();
}

bool PendingEvents::Registered(void *token) {
  std::lock_guard lock(mutex_);
  token_ = token;
  return armed_ && closeSeen_;
}

void *PendingEvents::PortClosed() {
  std::lock_guard lock(mutex_);
  if (!armed_ || closeSeen_) return nullptr;
  closeSeen_ = true;
  return token_;
}

void PendingEvents::ClosedDelivered() {
  std::lock_guard lock(mutex_);
  closedDelivered_ = true;
  changed_.notify_all();
}

void PendingEvents::OpenAnnounced() {
  std::lock_guard lock(mutex_);
  openAnnounced_ = true;
  changed_.notify_all();
}

// A close that found another close of the port still running returns
// before the port has closed; its event is still owed, so the wait covers
// that close too.
void PendingEvents::WaitUntilDelivered() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !armed_ || (closeSeen_ && closedDelivered_ && openAnnounced_); });
}

}  // namespace rw
