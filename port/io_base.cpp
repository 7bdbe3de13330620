/*
 * Implements the same port protocol for VqIOBase: callbacks, the once-per-open close, and a write
 * that takes the write turn, runs the filter or device write while holding it, and calls the
 * written callback after releasing it. This base records no failure reasons. It keeps six flags,
 * and CanWrite also checks write ended and write canceled.
 */
#include "port/io_base.h"

#include <chrono>

#include "base/clock.h"

namespace rw {

void VqIOBase::SetReceivedCallback(ReceivedCallback fn, void *user) {
  receivedUser_.store(user);
  receivedFn_.store(fn);
}

void VqIOBase::SetWrittenCallback(WrittenCallback fn, void *user) {
  writtenUser_.store(user);
  writtenFn_.store(fn);
}

// Under the close lock, so that whoever sets the callback and then finds
// the port still open is sure the close that comes will call it.
void VqIOBase::SetClosedCallback(ClosedCallback fn, void *user) {
  std::lock_guard lock(closeLock_);
  closedUser_.store(user);
  closedFn_.store(fn);
}

void VqIOBase::ClearFlags() {
  SetOpened(false);
  SetBroken(false);
  SetReadEnded(false);
  SetWriteEnded(false);
  SetReadCanceled(false);
  SetWriteCanceled(false);
}

bool VqIOBase::OpenDefault(const char *) {
  ClearFlags();
  // ClearFlags has just cleared opened, so with the base accessors this reports a failed open.
  return IsOpened();
}

void VqIOBase::Close() {
  int nesting;
  {
    std::lock_guard lock(closeLock_);
    nesting = closeNesting_++;
  }
  if (nesting == 0 && IsOpened()) {
    CloseDevice();
    ClosedCallback fn;
    void *user;
    {
      std::lock_guard lock(closeLock_);
      SetOpened(false);
      fn = closedFn_.load();
      user = closedUser_.load();
    }
    if (fn) fn(user);
  }
  std::lock_guard lock(closeLock_);
  --closeNesting_;
}

VqIOBase::WriteTurn VqIOBase::TakeWriteTurn(unsigned timeout) {
  // 0 waits without limit. Otherwise unique_lock's timed constructor tries for that many
  // milliseconds and leaves the lock unowned when the time runs out.
  if (timeout == 0) return WriteTurn(writeLock_);
  return WriteTurn(writeLock_, std::chrono::milliseconds(timeout));
}

int VqIOBase::WriteHoldingTurn(const uint8_t *buffer, int count, unsigned timeout) {
  // The port may have closed while this caller waited for its turn.
  if (!CanWrite()) return -1;
  if (VqFilter *filter = filter_.load()) {
    std::vector<uint8_t> copy = filter->Filter(buffer, static_cast<size_t>(count));
    if (copy.empty()) return 0;
    int n = WriteDevice(copy.data(), static_cast<int>(copy.size()), timeout);
    // Example: 3 caller bytes padded to 8. If the device took 8, or took 5, the caller hears 3; if
    // it took 2, it hears 2. An empty filter copy sends nothing and reports 0.
    return (n == static_cast<int>(copy.size()) || n > count) ? count : n;
  }
  return WriteDevice(buffer, count, timeout);
}

void VqIOBase::NotifyWritten(const uint8_t *buffer, int count) {
  // Failed (-1) and empty (0) writes notify no one.
  if (count <= 0) return;
  if (auto fn = writtenFn_.load()) fn(buffer, count, writtenUser_.load());
}

int VqIOBase::Write(const uint8_t *buffer, int count, unsigned timeout) {
  if (!CanWrite()) return -1;
  if (count < 0 || (buffer == nullptr && count > 0)) return -1;
  int result;
  {
    // The clock is read before the wait so that the time spent waiting for the turn comes off what
    // the device write gets.
    const uint64_t asked = MonotonicMs();
    WriteTurn turn = TakeWriteTurn(timeout);
    if (!turn) return 0;  // another caller's write outlasted this one's time-out
    result = WriteHoldingTurn(buffer, count, TimeLeftMs(timeout, asked));
  }
  NotifyWritten(buffer, result);
  return result;
}

int VqIOBase::ReadAndNotify(uint8_t *buffer, int count, unsigned timeout) {
  if (!CanRead()) return -1;
  int n = ReadDevice(buffer, count, timeout);
  if (n > 0) {
    if (auto fn = receivedFn_.load()) fn(buffer, n, receivedUser_.load());
  }
  return n;
}

}  // namespace rw
