/*
 * Runs the status push handshake and judges link liveness from pushed status. The handshake writes
 * a random challenge, then waits on the handle's activity until the received path stores a type 1
 * answer and a type 0 protocol version in the status record. ConnectionAlive later reads, under
 * the same status lock, the monotonic time at which the last status word arrived.
 */
#include "sdk/status_push.h"

#include <random>

#include "base/clock.h"
#include "base/last_error.h"
#include "codec/packet_codec.h"

namespace rw {

uint8_t StatusPushTransportCode(int kind) {
  switch (kind) {
    case kKindUsb: return 1;
    case kKindTcp: return 2;
    case kKindSerial: return 3;
    default: return 0;  // Bluetooth and everything else
  }
}

bool RunStatusPushHandshake(Handle &h) {
  VqIO *port = h.Active();
  if (port == nullptr) return false;
  // Seeded once per thread, so each handshake draws a fresh challenge without sharing generator
  // state between threads.
  thread_local std::mt19937 draw{std::random_device{}()};
  const uint8_t r1 = static_cast<uint8_t>(draw()), r2 = static_cast<uint8_t>(draw()),
                r3 = static_cast<uint8_t>(draw()), r4 = static_cast<uint8_t>(draw());
  static const uint8_t kClearBuffer[] = {0x10, 0x05, 0xFF, 0x01, 0x02};
  const auto query = BuildPacket(0xFF, kCmdCommunicationTest, 0, kDeviceQuery, sizeof kDeviceQuery);
  const auto enable = MakeStatusPushEnable(r1, r2, StatusPushTransportCode(h.kind), r3, r4);
  const uint16_t expected = HandshakeAnswer(r1, r2, r3, r4);

  auto send = [&](const uint8_t *bytes, size_t n) {
    // Writes to a closed port are skipped and their results are ignored; the wait below is what
    // notices a close.
    if (port->IsOpened()) port->Write(bytes, static_cast<int>(n), StatusPush::kWriteTimeoutMs);
  };
  // What the printer last said, for the reason of a handshake that failed.
  uint16_t answer = 0, version = 0;
  const uint64_t startedMs = MonotonicMs();
  // Each round resends clear, query and enable with the same challenge, so a printer that missed
  // one round can still answer in the next.
  for (int round = 0; round < StatusPush::kRounds; ++round) {
    send(kClearBuffer, sizeof kClearBuffer);
    send(kClearBuffer, sizeof kClearBuffer);
    send(query.data(), query.size());
    {
      std::lock_guard lock(h.statusLock);
      // Stored before the enable command is written, so the record holds it by the time any reply
      // to that command can arrive.
      h.status.handshakeExpected = expected;
    }
    send(enable.data(), enable.size());
    bool answered = false;
    // Each round waits at most kRoundWaitMs (1000 ms) and rechecks on every wake, so six rounds
    // bound the waiting to about 6 s plus write time. The predicate also keeps the last answer and
    // version for the failure message below.
    h.activity.Await(Deadline(StatusPush::kRoundWaitMs).ReachedAt(), [&] {
      std::lock_guard lock(h.statusLock);
      answer = h.status.handshakeAnswer;
      version = h.status.protocolVersion;
      answered = answer == expected && version >= StatusPush::kMinProtocolVersion;
      return answered || !port->IsOpened();
    });
    if (answered) return true;
    if (!port->IsOpened()) {
      SetLastError(ROLLWISE_E_CLOSED, "%s closed the link during the status push handshake (round %d of %d)",
                   port->DeviceName(), round + 1, StatusPush::kRounds);
      return false;
    }
  }
  // An answer of 0 is what a printer that never answered leaves.
  if (answer == 0)
    SetLastError(ROLLWISE_E_HANDSHAKE, "%s did not answer the status push handshake: %d rounds of %u ms, %llu ms in all",
                 port->DeviceName(), StatusPush::kRounds, StatusPush::kRoundWaitMs,
                 static_cast<unsigned long long>(MonotonicMs() - startedMs));
  else if (answer == expected)
    SetLastError(ROLLWISE_E_BAD_REPLY,
                 "%s answered the status push handshake but reports protocol version %u; version %u or later is "
                 "needed",
                 port->DeviceName(), version, StatusPush::kMinProtocolVersion);
  else
    SetLastError(ROLLWISE_E_BAD_REPLY,
                 "%s gave the wrong answer %04Xh (expected %04Xh) to the status push handshake in %d rounds of %u ms",
                 port->DeviceName(), answer, expected, StatusPush::kRounds, StatusPush::kRoundWaitMs);
  return false;
}

bool ConnectionAlive(Handle &h) {
  if (!h.IsOpen()) {
    SetLastError(ROLLWISE_E_CLOSED, "%s is closed", h.Active() ? h.Active()->DeviceName() : "the port");
    return false;
  }
  // Without status push mode, an open port counts as alive.
  if (h.statusPushMode == 0) return true;
  const uint64_t window = h.kind == kKindTcp ? StatusPush::kAliveWindowTcpMs : StatusPush::kAliveWindowMs;
  uint64_t last;
  {
    std::lock_guard lock(h.statusLock);
    last = h.status.statusSeenMonoMs;
  }
  const uint64_t now = MonotonicMs();
  // Only type 0 and 6 packets move statusSeenMonoMs. With the 6000 ms window, a last one at 1000
  // ms keeps the link alive through 6999 ms and fails it at 7000 ms.
  if (now - last < window) return true;
  SetLastError(ROLLWISE_E_TIMEOUT, "no status packet from %s for %llu ms; the link counts as alive for %llu ms after one",
               h.Active()->DeviceName(), static_cast<unsigned long long>(now - last),
               static_cast<unsigned long long>(window));
  return false;
}

}  // namespace rw
