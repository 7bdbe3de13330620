#include "sdk/received_handler.h"

#include <atomic>
#include <cstring>

#include "port/clock.h"
#include "sdk/events.h"
#include "sdk/registry.h"

namespace rw {
namespace {

std::atomic<MaintenanceReceiverFn> g_maintenance{nullptr};

// Ordinary bytes are gathered and appended to the ring in runs, so the
// ring lock is taken per run instead of per byte. A run ends before every
// printer event, so a callback always finds the bytes that came before
// the packet already in the ring.
class RingStage {
 public:
  explicit RingStage(HandleRing &ring) : ring_(ring) {}
  ~RingStage() { Flush(); }
  void Add(const uint8_t *bytes, int n) {
    if (count_ + n > static_cast<int>(sizeof data_)) Flush();
    std::memcpy(data_ + count_, bytes, static_cast<size_t>(n));
    count_ += n;
  }
  void Flush() {
    ring_.Append(data_, count_);
    count_ = 0;
  }

 private:
  HandleRing &ring_;
  uint8_t data_[512];
  int count_ = 0;
};

void ApplyPacket(Handle &h, void *token, const StatusPacket &packet) {
  StatusEvent ev;
  uint64_t error, info;
  uint32_t printed, received;
  {
    std::lock_guard lock(h.statusLock);
    ev = ApplyStatusPacket(h.status, packet, EpochMs());
    error = h.status.errorStatus;
    info = h.status.infoStatus;
    printed = h.status.printedCounter;
    received = h.status.receivedCounter;
  }
  Events &events = GlobalEvents();
  switch (ev) {
    case StatusEvent::Status: events.status.Fire(token, error, info); break;
    case StatusEvent::Printed: events.printed.Fire(token, printed); break;
    case StatusEvent::Received: events.printerReceived.Fire(token, received); break;
    case StatusEvent::None: break;
  }
}

}  // namespace

void SetMaintenanceReceiver(MaintenanceReceiverFn fn) { g_maintenance.store(fn); }

void OnPortReceived(const uint8_t *bytes, int count, void *token) {
  HandleRef h(token);
  if (!h || bytes == nullptr || count <= 0) return;
  {
    RingStage stage(h->ring);
    for (int i = 0; i < count; ++i) {
      StatusPacketParser::Step step = h->statusParser.Feed(bytes[i]);
      if (step.packet) {
        stage.Flush();
        ApplyPacket(*h, token, *step.packet);
      }
      stage.Add(step.passed, step.passedCount);
    }
  }
  if (MaintenanceReceiverFn feed = g_maintenance.load()) feed(*h, bytes, count);
  GlobalEvents().received.Fire(token, bytes, count);
}

void OnPortWritten(const uint8_t *bytes, int count, void *token) {
  Events &events = GlobalEvents();
  if (events.written.Empty()) return;
  HandleRef h(token);
  if (!h) return;
  events.written.Fire(token, bytes, count);
}

}  // namespace rw
