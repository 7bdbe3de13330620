// Asking the printer for its state: the real-time status bytes and the
// print result of everything sent so far.
#include <algorithm>
#include <cstdint>

#include "base/byte_order.h"
#include "base/clock.h"
#include "printer/printer_state.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/status_push.h"

using namespace rw;

namespace {

constexpr unsigned kResendMs = 300;
constexpr unsigned kAnswerReadMs = 1000;
constexpr uint8_t kOffline = 0x08;

// A real-time status byte always has bit 1 and bit 4 set and bit 0 clear.
bool IsStatusByte(uint8_t b) { return (b & 0x13) == 0x12; }

// Takes up to n bytes from the ring, waiting at most `ms`.
int TakeAnswer(Handle &h, uint8_t *out, int n, unsigned ms) {
  return h.ring.Take(out, n, ms, -1, [&] { return h.IsOpen(); });
}

bool WriteAll(VqIO *port, const uint8_t *bytes, int n, unsigned timeout) { return port->Write(bytes, n, timeout) >= n; }

unsigned Limit(int timeoutMs) { return timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0; }

struct ProcessIdRequest {
  uint8_t id;
  uint8_t bytes[11];
  explicit ProcessIdRequest(uint32_t counter) : id(static_cast<uint8_t>(counter % 10)),
      bytes{0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, id, 0, 0, 0} {}
  // Bytes 1..4 of the six after 37 carry the id, little-endian.
  bool Matches(const uint8_t six[6]) const {
    return Le32(six + 1) == id;
  }
};

// In status push mode the printer's own packets tell of errors and of a
// lost link; answers with another id belong to an earlier query.
int PrintResultWithPush(Handle &h, const ProcessIdRequest &req, unsigned T) {
  VqIO *port = h.Active();
  const std::atomic<int> &exitQuery = PrinterOf(h).exitQuery;
  h.ring.Clear();
  if (!WriteAll(port, req.bytes, sizeof req.bytes, T)) return 0;
  const Deadline deadline(T);
  for (;;) {
    if (!port->IsOpened() || deadline.Exceeded() || exitQuery.load() != 0) return 0;
    HandleRef again(h.token);
    if (!again) return 0;
    {
      std::lock_guard lock(h.statusLock);
      if (h.status.errorStatus != 0) return 0;
    }
    if (!ConnectionAlive(h)) return 0;
    if (h.ring.Available() < 7) {
      h.ring.WaitFor(7, 1);
      continue;
    }
    uint8_t b;
    if (TakeAnswer(h, &b, 1, kAnswerReadMs) != 1) return 0;
    if (b != 0x37) continue;
    uint8_t six[6];
    if (TakeAnswer(h, six, 6, kAnswerReadMs) != 6) return 0;
    if (!req.Matches(six)) continue;
    return six[0] == 0x22 ? 1 : 0;
  }
}

// Without status packets the printer is asked for its real-time status
// before the request and every 300 ms while waiting, and going off-line
// ends the wait.
int PrintResultWithoutPush(Handle &h, const ProcessIdRequest &req, unsigned T) {
  static const uint8_t kStatusRequest[] = {0x10, 0x04, 0x01};
  VqIO *port = h.Active();
  const std::atomic<int> &exitQuery = PrinterOf(h).exitQuery;

  h.ring.Clear();
  const Deadline statusWait(T);
  uint64_t sent = 0;
  int status = -1;
  while (status < 0 && port->IsOpened()) {
    const uint64_t elapsed = statusWait.ElapsedMs();
    if (elapsed >= T) return 0;
    if (sent < elapsed / kResendMs + 1) {
      if (!WriteAll(port, kStatusRequest, sizeof kStatusRequest, T)) return 0;
      ++sent;
    }
    // Wait for a byte no longer than the next resend or the end of T.
    const uint64_t nextSend = sent * kResendMs;
    const uint64_t wait = std::min<uint64_t>({kAnswerReadMs, nextSend - elapsed, T - elapsed});
    uint8_t b;
    if (TakeAnswer(h, &b, 1, static_cast<unsigned>(wait)) == 1 && IsStatusByte(b)) status = b;
  }
  if (status < 0 || (status & kOffline)) return 0;

  h.ring.Clear();
  if (!WriteAll(port, req.bytes, sizeof req.bytes, T)) return 0;
  const Deadline resultWait(T);
  sent = 0;
  while (port->IsOpened()) {
    const uint64_t elapsed = resultWait.ElapsedMs();
    if (elapsed > T || exitQuery.load() != 0) return 0;
    if (sent < elapsed / kResendMs) {
      if (!WriteAll(port, kStatusRequest, sizeof kStatusRequest, T)) return 0;
      ++sent;
    }
    if (h.ring.Available() == 0) {
      h.ring.WaitFor(1, 1);
      continue;
    }
    uint8_t b;
    if (TakeAnswer(h, &b, 1, kAnswerReadMs) != 1) continue;
    if (b == 0x37) {
      uint8_t six[6];
      if (TakeAnswer(h, six, 6, kAnswerReadMs) != 6) continue;
      if (six[0] != 0x22) return 0;
      return req.Matches(six) ? 1 : 0;
    }
    if (IsStatusByte(b) && (b & kOffline)) return 0;
  }
  return 0;
}

}  // namespace

int JX_Pos_QueryRTStatus(JX_HANDLE handle, int timeout_ms) {
  return WithHandle(handle, 0, [&](Handle &h) {
    static const uint8_t kRequest[] = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x03, 0x10, 0x04, 0x04};
    const unsigned T = Limit(timeout_ms);
    VqIO *port = h.Active();
    h.ring.Clear();
    const Deadline deadline(T);
    uint64_t sent = 0;
    while (port->IsOpened()) {
      const uint64_t elapsed = deadline.ElapsedMs();
      if (elapsed >= T) return 0;
      if (sent < elapsed / kResendMs + 1) {
        if (!WriteAll(port, kRequest, sizeof kRequest, T)) return 0;
        ++sent;
      }
      if (h.ring.Available() >= 4) {
        uint8_t b[4];
        if (TakeAnswer(h, b, 4, kAnswerReadMs) != 4) return 0;
        return static_cast<int>(Le32(b));
      }
      h.ring.WaitFor(4, 1);
    }
    return 0;
  });
}

int JX_Pos_QueryPrintResult(JX_HANDLE handle, int timeout_ms) {
  return WithHandle(handle, 0, [&](Handle &h) {
    const ProcessIdRequest req(PrinterOf(h).printResultCounter.fetch_add(1));
    const unsigned T = Limit(timeout_ms);
    return h.statusPushMode != 0 ? PrintResultWithPush(h, req, T) : PrintResultWithoutPush(h, req, T);
  });
}

int JX_Pos_SetExitQueryCmd(JX_HANDLE handle, int flag) {
  return WithHandle(handle, 0, [&](Handle &h) {
    PrinterOf(h).exitQuery.store(flag);
    return 1;
  });
}
