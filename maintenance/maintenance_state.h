// The maintenance side of one handle: the queue where the replies the
// handle's port brings wait for their requester, and the work-enabled flag
// callers cancel with. It lives in the handle's maintenance slot, made by
// the first maintenance call on the handle, which also makes it the
// handle's packet listener.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codec/packet_stream_codec.h"
#include "base/event_count.h"
#include "sdk/handle.h"

namespace rw {

struct ReplyRecord {
  uint16_t cmd = 0;
  uint32_t para = 0;
  std::vector<uint8_t> data;
};

class MaintenanceState final : public PacketListener {
 public:
  using Clock = std::chrono::steady_clock;

  // Replies and the work flag wake waits through the handle's event count,
  // which also moves when the port closes.
  explicit MaintenanceState(EventCount &activity) : activity_(activity) {}

  // On the port's worker thread: queues a reply. The received handler
  // wakes the requester once the whole chunk is handled.
  void OnPacket(const StreamPacket &p) override;

  bool WorkEnabled() const { return workEnabled_.load(); }
  // Turning work off wakes every wait on this handle at once.
  void SetWorkEnabled(bool on);

  void ClearReplies();
  size_t QueuedReplies();
  // Removes and returns the oldest record with this cmd and para.
  std::optional<ReplyRecord> TakeReply(uint16_t cmd, uint32_t para);

  // Calls `check(queue)` under the queue's mutex now and after every change
  // until it returns true (then true), `timeout` passes or `usable()` turns
  // false (then false). Replies, the work flag and the port's state all
  // wake the wait, so it ends as soon as any of them changes.
  template <class Check, class Usable>
  bool WaitFor(Clock::duration timeout, Usable usable, Check check);

  // Pauses up to `ms`, ending early when work is turned off or the port
  // closes.
  void Pause(unsigned ms, const std::function<bool()> &usable);

 private:
  EventCount &activity_;
  std::mutex mutex_;  // guards the reply queue
  std::deque<ReplyRecord> queue_;
  std::atomic<bool> workEnabled_{false};
};

template <class Check, class Usable>
bool MaintenanceState::WaitFor(Clock::duration timeout, Usable usable, Check check) {
  bool found = false;
  activity_.Await(Now() + timeout, [&] {
    if (!usable()) return true;
    std::lock_guard lock(mutex_);
    found = check(queue_);
    return found;
  });
  return found;
}

// The handle's maintenance state, made and installed on first use.
MaintenanceState &MaintenanceOf(Handle &h);

}  // namespace rw
