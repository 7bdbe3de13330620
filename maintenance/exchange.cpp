#include "maintenance/exchange.h"

#include <deque>

#include "base/last_error.h"

namespace rw {
namespace {

constexpr uint32_t kReceiveChunk = 256;

std::chrono::milliseconds Ms(unsigned ms) { return std::chrono::milliseconds(ms); }

// The paras of one block still waiting for their replies: `count` packets
// whose para starts at `first` and advances by `step`, in sending order.
// Kept as a run rather than a list so a round allocates nothing.
struct PendingParas {
  uint32_t first = 0, step = 0, count = 0, taken = 0;
  bool Empty() const { return taken == count; }
  uint32_t Size() const { return count - taken; }
  uint32_t Front() const { return first + taken * step; }  // wraps like the paras themselves
  void PopFront() { ++taken; }
};

// Takes replies for the pending paras, oldest first, once the queue holds at
// least as many records as are still pending (a group acknowledgement).
// Kept replies keep at most the 256 bytes their request asked for: a longer
// one would shift every later block of the concatenated data.
// Returns true when nothing is pending any more.
bool CollectGroup(std::deque<ReplyRecord> &queue, uint16_t cmd, PendingParas &pending,
                  std::vector<ReplyRecord> *kept) {
  while (!pending.Empty() && queue.size() >= pending.Size()) {
    auto it = queue.begin();
    for (; it != queue.end(); ++it) {
      if (it->cmd == cmd && it->para == pending.Front()) break;
    }
    if (it == queue.end()) break;
    if (kept) {
      if (it->data.size() > kReceiveChunk) it->data.resize(kReceiveChunk);
      kept->push_back(std::move(*it));
    }
    queue.erase(it);
    pending.PopFront();
  }
  return pending.Empty();
}

uint32_t PacketCount(uint32_t total, uint32_t packetSize) { return total / packetSize + (total % packetSize ? 1 : 0); }

// Each failed attempt records its own reason; the last one stands.
template <class Attempt>
bool WithRetry(Handle &h, int attempts, Attempt attempt) {
  if (attempts <= 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "%d attempts: at least 1 is needed", attempts);
    return false;
  }
  MaintenanceState &m = MaintenanceOf(h);
  m.ClearReplies();
  for (int i = 0; i < attempts; ++i) {
    if (!PortUsable(h)) return false;
    if (attempt()) {
      // An attempt that failed before this one left its reason; the call
      // succeeds all the same.
      if (i > 0) ClearLastError();
      return true;
    }
    m.Pause(kPauseAfterFailedAttemptMs, [&] { return h.IsOpen(); });
  }
  PortUsable(h);  // work turned off or the port closed during the last pause
  return false;
}

// A wait for replies that did not end well: the port or the work flag
// ended it, or the time ran out.
bool WaitEnded(Handle &h, const char *what, uint16_t cmd, uint32_t para, unsigned timeout) {
  if (PortUsable(h))
    SetLastError(ROLLWISE_E_TIMEOUT, "no reply from %s to %s (cmd %04Xh, para %u) within the receive time-out of %u ms",
                 h.Active()->DeviceName(), what, cmd, para, timeout);
  return false;
}

}  // namespace

bool PortOpen(Handle &h) {
  if (h.IsOpen()) return true;
  SetLastError(ROLLWISE_E_CLOSED, "%s is closed", h.Active() ? h.Active()->DeviceName() : "the port");
  return false;
}

bool PortUsable(Handle &h) {
  if (!PortOpen(h)) return false;
  if (!MaintenanceOf(h).WorkEnabled()) {
    SetLastError(ROLLWISE_E_CANCELLED, "work on this handle is turned off (JX_Proto_SetWorkEnabled)");
    return false;
  }
  return true;
}

bool SendPacket(Handle &h, const Request &r, unsigned timeout) {
  VqIO *port = h.Active();
  if (port == nullptr) return false;
  std::vector<uint8_t> packet = BuildPacket(r.sendhead, r.cmd, r.para, r.data, r.length);
  int n = port->Write(packet.data(), static_cast<int>(packet.size()), timeout);
  return n == static_cast<int>(packet.size());
}

std::optional<ReplyRecord> Exchange(Handle &h, const Request &r, unsigned sendTimeout, unsigned recvTimeout) {
  if (!PortUsable(h) || !SendPacket(h, r, sendTimeout)) return std::nullopt;
  std::optional<ReplyRecord> reply;
  const bool answered = MaintenanceOf(h).WaitFor(
      Ms(recvTimeout), [&] { return PortUsable(h); },
      [&](std::deque<ReplyRecord> &queue) {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
          if (it->cmd == r.cmd && it->para == r.para) {
            reply = std::move(*it);
            queue.erase(it);
            return true;
          }
        }
        return false;
      });
  if (!answered) WaitEnded(h, "the request", r.cmd, r.para, recvTimeout);
  return reply;
}

std::optional<ReplyRecord> ExchangeWithRetry(Handle &h, const Request &r, const Timing &t) {
  std::optional<ReplyRecord> reply;
  WithRetry(h, t.attempts, [&] {
    reply = Exchange(h, r, t.sendTimeout, t.recvTimeout);
    return reply.has_value();
  });
  return reply;
}

bool BlockSendWithRetry(Handle &h, const Request &block, uint16_t packetSize, const Timing &t) {
  if (packetSize == 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "a packet size of 0 bytes (only the low 16 bits count)");
    return false;
  }
  const uint32_t total = block.length;
  if (total > 0 && block.data == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the data is null for a block of %u bytes", total);
    return false;
  }
  return WithRetry(h, t.attempts, [&] {
    PendingParas pending{block.para, packetSize, PacketCount(total, packetSize)};
    for (uint32_t offset = 0; offset < total; offset += packetSize) {
      if (!PortUsable(h)) return false;
      Request packet = block;
      packet.para = block.para + offset;
      packet.data = block.data + offset;
      packet.length = std::min<uint32_t>(packetSize, total - offset);
      if (!SendPacket(h, packet, t.sendTimeout)) return false;
    }
    return MaintenanceOf(h).WaitFor(
               Ms(t.recvTimeout), [&] { return PortUsable(h); },
               [&](std::deque<ReplyRecord> &queue) { return CollectGroup(queue, block.cmd, pending, nullptr); }) ||
           WaitEnded(h, "a block packet", block.cmd, pending.Front(), t.recvTimeout);
  });
}

bool BlockReceiveWithRetry(Handle &h, const Request &block, uint32_t length, const Timing &t,
                           std::vector<ReplyRecord> *replies) {
  std::vector<ReplyRecord> kept;
  bool ok = WithRetry(h, t.attempts, [&] {
    kept.clear();
    PendingParas pending{block.para, kReceiveChunk, PacketCount(length, kReceiveChunk)};
    for (uint32_t offset = 0; offset < length; offset += kReceiveChunk) {
      if (!PortUsable(h)) return false;
      Request request = block;
      request.para = block.para + offset;
      request.data = nullptr;
      request.length = 0;
      if (!SendPacket(h, request, t.sendTimeout)) return false;
    }
    return MaintenanceOf(h).WaitFor(
               Ms(t.recvTimeout), [&] { return PortUsable(h); },
               [&](std::deque<ReplyRecord> &queue) { return CollectGroup(queue, block.cmd, pending, &kept); }) ||
           WaitEnded(h, "a block request", block.cmd, pending.Front(), t.recvTimeout);
  });
  if (ok && replies) *replies = std::move(kept);
  return ok;
}

}  // namespace rw
