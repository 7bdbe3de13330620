// Request and reply over a handle's port: one packet out, the reply with
// the same cmd and para back, with time-outs, retries and whole blocks in
// flight. Every wait ends as soon as the port closes or work is turned off.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "maintenance/maintenance_state.h"
#include "codec/packet_codec.h"
#include "sdk/handle.h"

namespace rw {

constexpr uint8_t kDefaultSendHead = 0xFF;
constexpr unsigned kPauseAfterFailedAttemptMs = 100;

struct Request {
  uint8_t sendhead = kDefaultSendHead;
  uint16_t cmd = 0;
  uint32_t para = 0;
  const uint8_t *data = nullptr;
  uint32_t length = 0;  // only the low 16 bits travel
};

struct Timing {
  unsigned sendTimeout = 1000;
  unsigned recvTimeout = 1000;
  int attempts = 1;
};

// The port is open; false records that it is closed.
bool PortOpen(Handle &h);
// Valid handle (the caller holds it pinned), port open and work enabled;
// false records which of them failed.
bool PortUsable(Handle &h);

// True when the whole packet was written within `timeout`; otherwise the
// port's write left its reason.
bool SendPacket(Handle &h, const Request &r, unsigned timeout);

// One attempt: send, then wait for the matching reply.
std::optional<ReplyRecord> Exchange(Handle &h, const Request &r, unsigned sendTimeout, unsigned recvTimeout);

// Clears stale replies once, then up to `t.attempts` exchanges 100 ms apart.
// A late reply to an earlier attempt satisfies a later one.
std::optional<ReplyRecord> ExchangeWithRetry(Handle &h, const Request &r, const Timing &t);

// Splits `data` into packets of at most `packetSize` bytes whose para
// advances with the offset, sends them all, and waits until each one is
// acknowledged; a failed attempt sends the whole block again.
bool BlockSendWithRetry(Handle &h, const Request &block, uint16_t packetSize, const Timing &t);

// Asks for `length` bytes from `block.para` on, one request per 256 bytes,
// all in flight at once; on success `replies` holds one record per request
// in request order.
bool BlockReceiveWithRetry(Handle &h, const Request &block, uint32_t length, const Timing &t,
                           std::vector<ReplyRecord> *replies);

}  // namespace rw
