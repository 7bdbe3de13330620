#include "maintenance/maintenance_state.h"

#include <algorithm>

#include "maintenance/receive_hook.h"

namespace rw {

MaintenanceState::MaintenanceState() { InstallMaintenanceReceiver(); }

void MaintenanceState::Deliver(const StreamPacket &p) {
  ReplyRecord record{p.cmd, p.para, std::vector<uint8_t>(p.data, p.data + p.length)};
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(record));
  }
  changed_.notify_all();
}

void MaintenanceState::SetWorkEnabled(bool on) {
  {
    // Under the mutex, so a waiter between its check and its sleep cannot
    // miss the change.
    std::lock_guard lock(mutex_);
    workEnabled_.store(on, std::memory_order_release);
  }
  changed_.notify_all();
}

void MaintenanceState::ClearReplies() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

size_t MaintenanceState::QueuedReplies() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::optional<ReplyRecord> MaintenanceState::TakeReply(uint16_t cmd, uint32_t para) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(queue_.begin(), queue_.end(), [&](const ReplyRecord &r) { return r.cmd == cmd && r.para == para; });
  if (it == queue_.end()) return std::nullopt;
  ReplyRecord r = std::move(*it);
  queue_.erase(it);
  return r;
}

void MaintenanceState::Pause(unsigned ms) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !WorkEnabled(); });
}

}  // namespace rw
