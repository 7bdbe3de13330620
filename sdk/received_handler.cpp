#include "sdk/received_handler.h"

#include "port/clock.h"
#include "sdk/events.h"
#include "sdk/registry.h"

namespace rw {

void OnPortReceived(const uint8_t *bytes, int count, void *token) {
  HandleRef h(token);
  if (!h || bytes == nullptr || count <= 0) return;
  Events &events = GlobalEvents();
  for (int i = 0; i < count; ++i) {
    StatusPacketParser::Step step = h->statusParser.Feed(bytes[i]);
    if (step.packet) {
      StatusEvent ev;
      uint64_t error, info;
      uint32_t printed, received;
      {
        std::lock_guard lock(h->statusLock);
        ev = ApplyStatusPacket(h->status, *step.packet, EpochMs());
        error = h->status.errorStatus;
        info = h->status.infoStatus;
        printed = h->status.printedCounter;
        received = h->status.receivedCounter;
      }
      switch (ev) {
        case StatusEvent::Status: events.status.Fire(token, error, info); break;
        case StatusEvent::Printed: events.printed.Fire(token, printed); break;
        case StatusEvent::Received: events.printerReceived.Fire(token, received); break;
        case StatusEvent::None: break;
      }
    }
    h->ring.Append(step.passed, step.passedCount);
    h->maintenance.Feed(bytes[i]);
  }
  events.received.Fire(token, bytes, count);
}

void OnPortWritten(const uint8_t *bytes, int count, void *token) {
  Events &events = GlobalEvents();
  if (events.written.Empty()) return;
  HandleRef h(token);
  if (!h) return;
  events.written.Fire(token, bytes, count);
}

}  // namespace rw
