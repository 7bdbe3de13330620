// The exported functions that act on any open handle: close, state, raw
// writes and reads of the receive ring.
#include "base/last_error.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/events.h"

using namespace rw;

namespace {

// A count below 0, or bytes from nowhere: its reason, and true.
bool BadBuffer(const char *buffer, const void *bytes, int count) {
  if (count >= 0 && (bytes != nullptr || count == 0)) return false;
  if (count < 0)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the count %d is negative", count);
  else
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s is null for a count of %d bytes", buffer, count);
  return true;
}

}  // namespace

// Returns once no event of the handle can still fire, so a program may
// close and end. Inside an event callback it cannot wait: the events owed
// may need the very list this thread is firing.
int JX_Port_Close(JX_HANDLE handle) {
  return WithHandle(handle, 0, [](Handle &h) {
    h.Active()->Close();
    if (!CallbackScope::Inside()) h.pending->WaitUntilDelivered();
    DropOpenReference(h);
    return 1;
  });
}

int JX_Port_IsOpened(JX_HANDLE handle) {
  return WithHandle(handle, 0, [](Handle &h) { return h.IsOpen() ? 1 : 0; });
}

int JX_Port_Write(JX_HANDLE handle, const void *buffer, int count, unsigned int timeout_ms) {
  return WithHandle(handle, -1, [&](Handle &h) {
    if (BadBuffer("buffer", buffer, count)) return -1;
    return h.Active()->Write(static_cast<const uint8_t *>(buffer), count, timeout_ms);
  });
}

namespace {

bool Receives(int kind) { return kind != kKindMemory && kind != kKindHexGenerator && kind != kKindFile; }

// A read that got nothing failed; one that got some bytes did what it could
// in its time.
int ReadRing(JX_HANDLE handle, void *buffer, int count, unsigned timeout, int stop) {
  return WithHandle(handle, -1, [&](Handle &h) {
    if (BadBuffer("buffer", buffer, count)) return -1;
    if (count == 0) return 0;
    // Nothing can ever arrive on these: no reason to wait out the time-out.
    if (!Receives(h.kind)) {
      SetLastError(ROLLWISE_E_NOT_SUPPORTED, "a %s handle receives nothing", PortKindName(h.kind));
      return 0;
    }
    const int taken = h.ring.Take(static_cast<uint8_t *>(buffer), count, timeout, stop, [&] { return h.IsOpen(); });
    if (taken > 0) return taken;
    if (!h.IsOpen())
      SetLastError(ROLLWISE_E_CLOSED, "%s is closed; nothing is left to read", h.Active()->DeviceName());
    else if (h.Active()->IsReadEnded())
      SetLastError(ROLLWISE_E_CLOSED, "%s closed its side of the link; nothing is left to read",
                   h.Active()->DeviceName());
    else
      SetLastError(ROLLWISE_E_TIMEOUT, "nothing arrived from %s within the read time-out of %u ms",
                   h.Active()->DeviceName(), timeout);
    return taken;
  });
}

}  // namespace

int JX_Port_Read(JX_HANDLE handle, void *buffer, int count, unsigned int timeout_ms) {
  return ReadRing(handle, buffer, count, timeout_ms, -1);
}

int JX_Port_ReadUntilByte(JX_HANDLE handle, void *buffer, int count, unsigned int timeout_ms, int stop_byte) {
  return ReadRing(handle, buffer, count, timeout_ms, stop_byte & 0xFF);
}

int JX_Port_Available(JX_HANDLE handle) {
  return WithHandle(handle, -1, [](Handle &h) { return h.ring.Available(); });
}

int JX_Port_SkipAvailable(JX_HANDLE handle) {
  return WithHandle(handle, 0, [](Handle &h) {
    h.ring.Clear();
    return 1;
  });
}

int JX_Port_SetDefaultWriteTimeout(JX_HANDLE handle, int timeout_ms) {
  return WithHandle(handle, 0, [&](Handle &h) {
    h.commandWriteTimeoutMs.store(static_cast<unsigned>(timeout_ms));
    return 1;
  });
}
