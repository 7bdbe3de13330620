/*
 * Holds a handle's reply queue and work flag. The port's worker thread appends each packet under
 * the mutex, and requesters take or inspect records under the same mutex.
 */
#include "maintenance/maintenance_state.h"

#include <algorithm>
#include <memory>

namespace rw {

MaintenanceState &MaintenanceOf(Handle &h) {
  return h.maintenanceSlot.GetOrMake<MaintenanceState>([&h] {
    auto state = std::make_unique<MaintenanceState>(h.activity);
    // The state is registered as listener only when first made, so later calls reuse the same
    // state and listener.
    h.SetPacketListener(state.get());
    return state;
  });
}

void MaintenanceState::OnPacket(const StreamPacket &p) {
  ReplyRecord record{p.cmd, p.para, std::vector<uint8_t>(p.data, p.data + p.length)};
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(record));
  }
}

void MaintenanceState::SetWorkEnabled(bool on) {
  // Notifying after the store makes every waiter re-check its predicate and see the new flag.
  workEnabled_.store(on);
  activity_.Notify();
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

void MaintenanceState::Pause(unsigned ms, const std::function<bool()> &usable) {
  activity_.Await(Now() + std::chrono::milliseconds(ms), [&] { return !WorkEnabled() || !usable(); });
}

}  // namespace rw
