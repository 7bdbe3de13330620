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
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codec/packet_stream_codec.h"
#include "port/wake_word.h"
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

  // On the port's worker thread: queues a reply and wakes its requester.
  void OnPacket(const StreamPacket &p) override;

  bool WorkEnabled() const { return workEnabled_.load(); }
  // Turning work off wakes every wait on this handle at once.
  void SetWorkEnabled(bool on);

  void ClearReplies();
  size_t QueuedReplies();
  // Removes and returns the oldest record with this cmd and para.
  std::optional<ReplyRecord> TakeReply(uint16_t cmd, uint32_t para);

  // Calls `check(queue)` under the queue's mutex now and after every change
  // to the queue until it returns true (then true), `timeout` passes or
  // `usable()` turns false (then false). `usable` is re-checked at least
  // every few milliseconds, so a port closing underneath is noticed even
  // though nothing signals it. The waiter sleeps meanwhile: replies on a
  // fast link come every few tens of microseconds, so it sleeps on a bare
  // futex word with an absolute time limit, which costs far less to wake
  // than a condition variable and reads the clock once per wait.
  template <class Check, class Usable>
  bool WaitFor(Clock::duration timeout, Usable usable, Check check);

  // Pauses up to `ms`, ending early when work is turned off.
  void Pause(unsigned ms);

 private:
  static constexpr auto kRecheck = std::chrono::milliseconds(10);
  void Changed();
  // Sleeps until a change after `seen` or `until`; false when `until` came.
  bool Sleep(uint32_t seen, Clock::time_point until);

  std::mutex mutex_;  // guards the reply queue
  // Bumped by every delivery and every change of the work flag.
  std::atomic<uint32_t> changes_{0};
  std::atomic<int> sleepers_{0};
  std::deque<ReplyRecord> queue_;
  std::atomic<bool> workEnabled_{false};
};

template <class Check, class Usable>
bool MaintenanceState::WaitFor(Clock::duration timeout, Usable usable, Check check) {
  const Clock::time_point start = Clock::now(), deadline = start + timeout;
  Clock::time_point wake = std::min(deadline, start + kRecheck);
  for (bool last = false;; ) {
    const uint32_t seen = changes_.load();
    if (!usable()) return false;
    {
      std::lock_guard lock(mutex_);
      if (check(queue_)) return true;
    }
    if (last) return false;
    if (!Sleep(seen, wake)) {
      // One more look at the queue after the deadline, then give up.
      last = wake >= deadline;
      wake = std::min(deadline, wake + kRecheck);
    }
  }
}

// The handle's maintenance state, made and installed on first use.
MaintenanceState &MaintenanceOf(Handle &h);

}  // namespace rw
