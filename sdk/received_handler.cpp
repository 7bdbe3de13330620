#include "sdk/received_handler.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/clock.h"
#include "codec/packet_codec.h"
#include "sdk/events.h"
#include "sdk/registry.h"

namespace rw {
namespace {

// What a port may deliver before attach; then its worker waits, and the
// transport's own flow control holds the device back, so nothing is lost.
constexpr size_t kEarlyLimit = 64 * 1024;

// The port's received callback when prepared by ReceiveFromOpen. `user` is
// the handle object itself: the port belongs to the handle and stops its
// worker before the handle goes, so the object outlives every call.
void OnEarlyReceived(const uint8_t *bytes, int count, void *user) {
  auto *h = static_cast<Handle *>(user);
  if (bytes == nullptr || count <= 0) return;
  std::unique_lock lock(h->earlyLock, std::defer_lock);
  // The replay, the abandon and a close of the port (read canceled) all
  // bump the handle's event count.
  h->activity.Await(MonoTime::max(), [&] {
    lock.lock();
    if (h->attached || h->abandoned || h->early.size() < kEarlyLimit || h->earlyPort->IsReadCanceled()) return true;
    lock.unlock();
    return false;
  });
  if (h->abandoned || (!h->attached && h->early.size() >= kEarlyLimit)) return;
  if (!h->attached) {
    h->early.insert(h->early.end(), bytes, bytes + count);
    return;
  }
  void *token = h->token;
  lock.unlock();
  OnPortReceived(bytes, count, token);
}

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
    if (ev == StatusEvent::Status) h.status.statusSeenMonoMs = MonotonicMs();
    error = h.status.errorStatus;
    info = h.status.infoStatus;
    printed = h.status.printedCounter;
    received = h.status.receivedCounter;
  }
  // A status query or handshake waiting on this handle judges the new
  // status at once.
  h.activity.Notify();
  Events &events = GlobalEvents();
  switch (ev) {
    case StatusEvent::Status: events.status.Fire(token, error, info); break;
    case StatusEvent::Printed: events.printed.Fire(token, printed); break;
    case StatusEvent::Received: events.printerReceived.Fire(token, received); break;
    case StatusEvent::None: break;
  }
}

// Every byte, status bytes included: a maintenance reply may hold bytes that
// look like a status packet. The firmware text changes before the packet is
// handed on, so whoever the reply wakes already reads the new text.
void FramePackets(Handle &h, const uint8_t *bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (!h.packets.Feed(bytes[i])) continue;
    const StreamPacket &p = h.packets.Packet();
    if (p.cmd == kCmdCommunicationTest) h.firmware.Set(p);
    if (PacketListener *listener = h.Listener()) listener->OnPacket(p);
  }
}

}  // namespace

void ReceiveFromOpen(Handle &handle, VqIO &port) {
  handle.receivesFromOpen = true;
  handle.earlyPort = &port;
  handle.WatchPortState(port);
  port.SetReceivedCallback(&OnEarlyReceived, &handle);
}

bool ReplayEarlyBytes(Handle &h) {
  if (!h.receivesFromOpen) return false;
  // Chunks that arrive during the replay join the kept bytes, so order
  // holds without delivering anything under the lock (a callback may even
  // close the port, which waits for the worker).
  for (;;) {
    std::vector<uint8_t> early;
    {
      std::lock_guard lock(h.earlyLock);
      if (h.early.empty()) {
        h.attached = true;
        break;
      }
      early.swap(h.early);
    }
    h.activity.Notify();
    for (size_t at = 0; at < early.size(); at += 1024) {
      const int n = static_cast<int>(std::min<size_t>(1024, early.size() - at));
      OnPortReceived(early.data() + at, n, h.token);
    }
  }
  h.activity.Notify();
  return true;
}

void AbandonEarlyBytes(Handle &h) {
  {
    std::lock_guard lock(h.earlyLock);
    h.abandoned = true;
    h.early.clear();
  }
  h.activity.Notify();
}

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
  FramePackets(*h, bytes, count);
  // One wake for the whole chunk: its bytes are in the ring and its
  // maintenance packets in their queue, so a waiter finds all of it.
  h->activity.Notify();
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
