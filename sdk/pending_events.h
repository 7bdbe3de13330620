// What a handle's library threads still owe its callers: the open
// notification and the closed event of the automatic close. JX_Port_Close
// waits here, so that no event of the handle fires after the close has
// returned. Those threads share it with the handle, as they may outlive it.
#pragma once

#include <condition_variable>
#include <mutex>

namespace rw {

class PendingEvents {
 public:
  // Exported opens, before their port can close: the open will be
  // announced, and the first close of the port ends the handle.
  void Arm();
  // The open failed: its caller never gets the handle, so nothing is owed
  // and a later close is silent.
  void Disarm();
  // The handle is registered as `token`. True when the port closed before
  // that: the automatic close is due now.
  bool Registered(void *token);
  // The port closed: the token when the automatic close is due now; null
  // when none is (not armed, already seen, or due at registration).
  void *PortClosed();
  void ClosedDelivered();
  void OpenAnnounced();
  // Returns once neither event can still fire.
  void WaitUntilDelivered();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  void *token_ = nullptr;
  bool armed_ = false, closeSeen_ = false, closedDelivered_ = false, openAnnounced_ = false;
};

}  // namespace rw
