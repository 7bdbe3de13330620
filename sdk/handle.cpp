/*
 * Implements the handle's receive ring, its firmware text record and the parts of Handle that tie
 * the handle's life to its port. The ring is a fixed circular buffer whose read and write indexes
 * move under one mutex. The receive path appends to it, and Take drains it through TakeLocked
 * while sleeping on the handle's event count. The port's state callback bumps that same count, so
 * waiters also wake when the port closes.
 */
#include "sdk/handle.h"

#include <cstring>

#include "port/thread_io.h"

namespace rw {

HandleRing::HandleRing(EventCount &activity) : activity_(activity), data_(std::make_unique<uint8_t[]>(kCapacity)) {}

void HandleRing::Append(const uint8_t *bytes, int count) {
  if (count <= 0) return;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) {
      uint32_t next = (write_ + 1) % kCapacity;
      // One slot always stays empty, so read_ == write_ means empty; a full ring holds 16383
      // bytes, and each later byte is skipped while the earlier ones stay.
      if (next == read_) continue;
      data_[write_] = bytes[i];
      write_ = next;
    }
  }
}

int HandleRing::TakeLocked(uint8_t *out, int count, int stop, bool *stopped) {
  int taken = 0;
  while (taken < count && read_ != write_) {
    uint8_t b = data_[read_];
    read_ = (read_ + 1) % kCapacity;
    out[taken++] = b;
    // The stop byte itself is taken and counted: with stop '\n', "ab\ncd" yields 3 bytes.
    if (stop >= 0 && b == stop) {
      *stopped = true;
      break;
    }
  }
  return taken;
}

int HandleRing::Available() {
  std::lock_guard lock(mutex_);
  // Adding kCapacity before subtracting keeps the unsigned value from wrapping: with write 2 and
  // read 16380, (2+16384-16380)%16384 = 6.
  return static_cast<int>((write_ + kCapacity - read_) % kCapacity);
}

void HandleRing::Clear() {
  std::lock_guard lock(mutex_);
  read_ = write_ = 0;
}

void FirmwareText::Set(const StreamPacket &reply) {
  const char *text = reinterpret_cast<const char *>(reply.data);
  // The text ends at the first NUL or at the reply length capped at 255, whichever comes first, so
  // an unterminated reply is never read past its length.
  const size_t n = strnlen(text, std::min<size_t>(reply.length, kLimit));
  std::lock_guard lock(mutex_);
  text_.assign(text, n);
}

std::string FirmwareText::Get() const {
  std::lock_guard lock(mutex_);
  return text_;
}

Handle::Handle() = default;

// The port stops its threads and releases the device before the rest of
// the state goes: nothing the worker feeds may be gone while it runs.
Handle::~Handle() { port.reset(); }

void Handle::WatchPortState(VqIO &p) {
  // The callback's user pointer is the handle itself, which is why the destructor resets the port
  // before any other member goes.
  p.SetStateCallback([](void *user) { static_cast<Handle *>(user)->activity.Notify(); }, this);
}

bool Handle::OnPortThread() const {
  auto *threaded = dynamic_cast<const VqThreadIO *>(port.get());
  // A missing port or one without a worker thread gives false.
  return threaded && threaded->OnWorkerThread();
}

}  // namespace rw
