/*
 * Runs one receive thread over the handler's port and lets Stop wait for it. The number of
 * launched and ended threads is counted under the mutex. Stop sets the flag, closes the port to
 * cut short a blocked RecvFrom, and waits until both counts match.
 */
#include "netprov/udp_broadcast_handler.h"

#include <vector>

#include "base/debug_channel.h"
#include "port/library_threads.h"

namespace rw {

VqIOUdpBroadcastHandler::~VqIOUdpBroadcastHandler() { Stop(); }

bool VqIOUdpBroadcastHandler::Launch() {
  stop_.store(false);
  {
    std::lock_guard lock(mutex_);
    ++launched_;
  }
  // If the thread fails to start, the count is taken back, so Stop does not wait for a thread that
  // never ran.
  if (StartLibraryThread([this] { Receive(); })) return true;
  std::lock_guard lock(mutex_);
  --launched_;
  return false;
}

void VqIOUdpBroadcastHandler::Receive() {
  try {
    std::vector<uint8_t> buffer(bufferSize_);
    while (!stop_.load() && port_.IsOpened() && !port_.IsBroken()) {
      uint32_t address = 0;
      uint16_t port = 0;
      // Waits at most the port's receive time-out; a close ends it at once.
      const int n = port_.RecvFrom(buffer.data(), static_cast<int>(buffer.size()), &address, &port);
      if (n > 0 && receive_ && !receive_(buffer.data(), n, address, port)) break;
    }
  } catch (...) {
    DebugText("rollwise: a provisioning receive thread failed\n");
  }
  // The thread counts itself as ended even after an exception or after the receive function ended
  // it.
  std::lock_guard lock(mutex_);
  ++ended_;
  finished_.notify_all();
}

void VqIOUdpBroadcastHandler::Stop() {
  stop_.store(true);
  port_.Close();
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return ended_ == launched_; });
}

}  // namespace rw
