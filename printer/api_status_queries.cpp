// Asking the printer for its state: the real-time status bytes and the
// print result of everything sent so far.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/byte_order.h"
#include "base/clock.h"
#include "base/last_error.h"
#include "printer/printer_state.h"
#include "printer/status_reasons.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/status_push.h"

using namespace rw;

namespace {

using std::chrono::microseconds;

constexpr unsigned kResendMs = 300;
constexpr unsigned kAnswerReadMs = 1000;
// A waiting query wakes at once for received bytes, status packets, the
// exit-query flag and the port closing: all bump the handle's event count.
// How long a query looks without sleeping after a request to which the
// printer answers at once.
constexpr microseconds kSpinAfterRequest(200);

// A real-time status byte always has bit 1 and bit 4 set and bit 0 clear.
bool IsStatusByte(uint8_t b) { return (b & ROLLWISE_RT_FIXED_MASK) == ROLLWISE_RT_FIXED_BITS; }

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

// One query on one handle: its waits and the reasons it gives up.
class Query {
 public:
  Query(Handle &h, unsigned timeoutMs) : h_(h), port_(h.Active()), T_(timeoutMs) {}

  unsigned T() const { return T_; }
  bool Open() const { return port_->IsOpened(); }
  bool Cancelled() const { return exitQuery_.load() != 0; }

  // Takes up to n bytes from the ring, waiting at most `ms`.
  int Take(uint8_t *out, int n, unsigned ms) {
    return h_.ring.Take(out, n, ms, -1, [&] { return h_.IsOpen(); });
  }

  bool Send(const uint8_t *bytes, int n, const char *what) {
    if (!WriteWhole(h_, {bytes, static_cast<size_t>(n)}, T_, what)) return false;
    sentAt_ = Now();
    return true;
  }

  // Until something arrives or changes, at most `limit`.
  void Wait(uint32_t seen, microseconds limit) {
    const MonoTime now = Now();
    const auto sinceRequest = std::chrono::duration_cast<microseconds>(now - sentAt_);
    const microseconds spin = sinceRequest < kSpinAfterRequest ? kSpinAfterRequest - sinceRequest : microseconds(0);
    h_.activity.WaitUntil(seen, now + limit, spin);
  }

  int Closed() const {
    SetLastError(ROLLWISE_E_CLOSED, "the port closed while the query waited for the printer");
    return 0;
  }
  int CancelledReason() const {
    SetLastError(ROLLWISE_E_CANCELLED, "the exit-query flag is set (JX_Pos_SetExitQueryCmd)");
    return 0;
  }
  int TimedOut(const char *what) const {
    SetLastError(ROLLWISE_E_TIMEOUT, "the printer did not answer %s within %u ms", what, T_);
    return 0;
  }

 private:
  Handle &h_;
  VqIO *port_;
  const std::atomic<int> &exitQuery_ = PrinterOf(h_).exitQuery;
  unsigned T_;
  MonoTime sentAt_{};
};

constexpr const char *kResultWhat = "the process-ID request (print result)";

// In status push mode the printer's own packets tell of errors, of going
// off-line and of a lost link; answers with another id belong to an
// earlier query.
int PrintResultWithPush(Handle &h, const ProcessIdRequest &req, unsigned T) {
  Query q(h, T);
  h.ring.Clear();
  if (!q.Send(req.bytes, sizeof req.bytes, kResultWhat)) return 0;
  const Deadline deadline(T);
  for (;;) {
    const uint32_t seen = h.activity.Current();
    if (!q.Open()) return q.Closed();
    if (deadline.Exceeded()) return q.TimedOut(kResultWhat);
    if (q.Cancelled()) return q.CancelledReason();
    HandleRef again(h.token);
    if (!again) return q.Closed();
    uint64_t error, info;
    {
      std::lock_guard lock(h.statusLock);
      error = h.status.errorStatus;
      info = h.status.infoStatus;
    }
    if (error != 0) return SetPushedErrorReason(error);
    if (info & ROLLWISE_INFO_OFFLINE) return SetPushedOfflineReason(info);
    if (!ConnectionAlive(h)) return SetLinkLostReason(h);
    if (h.ring.Available() < 7) {
      const uint64_t elapsed = deadline.ElapsedMs();
      q.Wait(seen, std::chrono::milliseconds(T >= elapsed ? T - elapsed + 1 : 1));
      continue;
    }
    uint8_t b;
    if (q.Take(&b, 1, kAnswerReadMs) != 1) return q.Closed();
    if (b != 0x37) continue;
    uint8_t six[6];
    if (q.Take(six, 6, kAnswerReadMs) != 6) return q.Closed();
    if (!req.Matches(six)) continue;
    if (six[0] == 0x22) return 1;
    return SetUnprintedReason(six[0]);
  }
}

// Without status packets the printer is asked for its real-time status
// before the request and every 300 ms while waiting, and going off-line
// (the off-line bit of DLE EOT 1) ends the wait.
int PrintResultWithoutPush(Handle &h, const ProcessIdRequest &req, unsigned T) {
  static const uint8_t kStatusRequest[] = {0x10, 0x04, 0x01};
  static constexpr const char *kStatusWhat = "the real-time status request (DLE EOT 1)";
  Query q(h, T);

  h.ring.Clear();
  const Deadline statusWait(T);
  uint64_t sent = 0;
  int status = -1;
  while (status < 0) {
    const uint32_t seen = h.activity.Current();
    if (!q.Open()) return q.Closed();
    if (q.Cancelled()) return q.CancelledReason();
    const uint64_t elapsed = statusWait.ElapsedMs();
    if (elapsed >= T) return q.TimedOut(kStatusWhat);
    if (sent < elapsed / kResendMs + 1) {
      if (!q.Send(kStatusRequest, sizeof kStatusRequest, kStatusWhat)) return 0;
      ++sent;
      continue;
    }
    uint8_t b;
    if (h.ring.Available() > 0) {
      if (q.Take(&b, 1, kAnswerReadMs) == 1 && IsStatusByte(b)) status = b;
      continue;
    }
    // No longer than the next resend or the end of T.
    const uint64_t wait = std::min<uint64_t>(sent * kResendMs, T) - elapsed;
    q.Wait(seen, std::chrono::milliseconds(std::max<uint64_t>(wait, 1)));
  }
  if (status & ROLLWISE_RT1_OFFLINE) return SetRealTimeOfflineReason(status);

  h.ring.Clear();
  if (!q.Send(req.bytes, sizeof req.bytes, kResultWhat)) return 0;
  const Deadline resultWait(T);
  sent = 0;
  for (;;) {
    const uint32_t seen = h.activity.Current();
    if (!q.Open()) return q.Closed();
    const uint64_t elapsed = resultWait.ElapsedMs();
    if (elapsed > T) return q.TimedOut(kResultWhat);
    if (q.Cancelled()) return q.CancelledReason();
    if (sent < elapsed / kResendMs) {
      if (!q.Send(kStatusRequest, sizeof kStatusRequest, kStatusWhat)) return 0;
      ++sent;
    }
    if (h.ring.Available() == 0) {
      const uint64_t nextSend = (sent + 1) * kResendMs;
      q.Wait(seen, std::chrono::milliseconds(std::min<uint64_t>(nextSend, T + 1) - elapsed));
      continue;
    }
    uint8_t b;
    if (q.Take(&b, 1, kAnswerReadMs) != 1) continue;
    if (b == 0x37) {
      uint8_t six[6];
      if (q.Take(six, 6, kAnswerReadMs) != 6) continue;
      if (!req.Matches(six)) return SetOtherProcessReason(req.id, six);
      if (six[0] != 0x22) return SetUnprintedReason(six[0]);
      return 1;
    }
    if (IsStatusByte(b) && (b & ROLLWISE_RT1_OFFLINE)) return SetRealTimeOfflineReason(b);
  }
}

}  // namespace

int JX_Pos_QueryRTStatus(JX_HANDLE handle, int timeout_ms) {
  return WithHandle(handle, 0, [&](Handle &h) {
    static const uint8_t kRequest[] = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x03, 0x10, 0x04, 0x04};
    static constexpr const char *kWhat = "the real-time status request (DLE EOT 1 to 4)";
    Query q(h, Limit(timeout_ms));
    const unsigned T = q.T();
    h.ring.Clear();
    const Deadline deadline(T);
    uint64_t sent = 0;
    for (;;) {
      const uint32_t seen = h.activity.Current();
      if (!q.Open()) return q.Closed();
      if (h.ring.Available() >= 4) {
        uint8_t b[4];
        if (q.Take(b, 4, kAnswerReadMs) != 4) return q.Closed();
        return static_cast<int>(Le32(b));
      }
      const uint64_t elapsed = deadline.ElapsedMs();
      if (elapsed >= T) return q.TimedOut(kWhat);
      if (sent < elapsed / kResendMs + 1) {
        if (!q.Send(kRequest, sizeof kRequest, kWhat)) return 0;
        ++sent;
        continue;
      }
      const uint64_t nextSend = std::min<uint64_t>(sent * kResendMs, T);
      q.Wait(seen, std::chrono::milliseconds(std::max<uint64_t>(nextSend - elapsed, 1)));
    }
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
    // A query waiting on the handle sees the flag now.
    h.activity.Notify();
    return 1;
  });
}
