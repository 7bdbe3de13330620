// The exported functions that act on any open handle: close, state, raw
// writes and reads of the receive ring.
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/events.h"

using namespace rw;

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
  if (count < 0 || (buffer == nullptr && count > 0)) return -1;
  return WithHandle(handle, -1, [&](Handle &h) {
    return h.Active()->Write(static_cast<const uint8_t *>(buffer), count, timeout_ms);
  });
}

namespace {
int ReadRing(JX_HANDLE handle, void *buffer, int count, unsigned timeout, int stop) {
  if (count < 0 || (buffer == nullptr && count > 0)) return -1;
  return WithHandle(handle, -1, [&](Handle &h) {
    if (count == 0) return 0;
    return h.ring.Take(static_cast<uint8_t *>(buffer), count, timeout, stop, [&] { return h.IsOpen(); });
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
