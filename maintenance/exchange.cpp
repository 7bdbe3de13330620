#include "maintenance/exchange.h"

#include <deque>

namespace rw {
namespace {

constexpr uint32_t kReceiveChunk = 256;

std::chrono::milliseconds Ms(unsigned ms) { return std::chrono::milliseconds(ms); }

// Takes replies for the pending paras, oldest first, once the queue holds at
// least as many records as are still pending (a group acknowledgement).
// Kept replies keep at most the 256 bytes their request asked for: a longer
// one would shift every later block of the concatenated data.
// Returns true when nothing is pending any more.
bool CollectGroup(std::deque<ReplyRecord> &queue, uint16_t cmd, std::deque<uint32_t> &pending,
                  std::vector<ReplyRecord> *kept) {
  while (!pending.empty() && queue.size() >= pending.size()) {
    auto it = queue.begin();
    for (; it != queue.end(); ++it) {
      if (it->cmd == cmd && it->para == pending.front()) break;
    }
    if (it == queue.end()) break;
    if (kept) {
      if (it->data.size() > kReceiveChunk) it->data.resize(kReceiveChunk);
      kept->push_back(std::move(*it));
    }
    queue.erase(it);
    pending.pop_front();
  }
  return pending.empty();
}

template <class Attempt>
bool WithRetry(Handle &h, int attempts, Attempt attempt) {
  h.maintenance.ClearReplies();
  for (int i = 0; i < attempts; ++i) {
    if (!PortUsable(h)) return false;
    if (attempt()) return true;
    h.maintenance.Pause(kPauseAfterFailedAttemptMs);
  }
  return false;
}

}  // namespace

bool PortUsable(Handle &h) { return h.IsOpen() && h.maintenance.WorkEnabled(); }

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
  h.maintenance.WaitFor(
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
  if (packetSize == 0) return false;
  const uint32_t total = block.length;
  if (total > 0 && block.data == nullptr) return false;
  return WithRetry(h, t.attempts, [&] {
    std::deque<uint32_t> pending;
    for (uint32_t offset = 0; offset < total; offset += packetSize) {
      if (!PortUsable(h)) return false;
      Request packet = block;
      packet.para = block.para + offset;
      packet.data = block.data + offset;
      packet.length = std::min<uint32_t>(packetSize, total - offset);
      if (!SendPacket(h, packet, t.sendTimeout)) return false;
      pending.push_back(packet.para);
    }
    return h.maintenance.WaitFor(
        Ms(t.recvTimeout), [&] { return PortUsable(h); },
        [&](std::deque<ReplyRecord> &queue) { return CollectGroup(queue, block.cmd, pending, nullptr); });
  });
}

bool BlockReceiveWithRetry(Handle &h, const Request &block, uint32_t length, const Timing &t,
                           std::vector<ReplyRecord> *replies) {
  std::vector<ReplyRecord> kept;
  bool ok = WithRetry(h, t.attempts, [&] {
    kept.clear();
    std::deque<uint32_t> pending;
    for (uint32_t offset = 0; offset < length; offset += kReceiveChunk) {
      if (!PortUsable(h)) return false;
      Request request = block;
      request.para = block.para + offset;
      request.data = nullptr;
      request.length = 0;
      if (!SendPacket(h, request, t.sendTimeout)) return false;
      pending.push_back(request.para);
    }
    return h.maintenance.WaitFor(
        Ms(t.recvTimeout), [&] { return PortUsable(h); },
        [&](std::deque<ReplyRecord> &queue) { return CollectGroup(queue, block.cmd, pending, &kept); });
  });
  if (ok && replies) *replies = std::move(kept);
  return ok;
}

}  // namespace rw
