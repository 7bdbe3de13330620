/*
 * Implements the common port protocol: callback registration, flag changes that notify the state
 * callback, the once-per-open close and the serialized write path. A write checks the port, takes
 * the write turn within its time-out, and runs the filter or the device write. It records a
 * failure reason when the transport left none, and only after giving back the turn does it call
 * the written callback. Reads go straight to the device and hand what arrived to the received
 * callback.
 */
#include "port/io.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "base/clock.h"
#include "base/last_error.h"

namespace rw {

// The user pointer is stored before the function, so a reader that loads the new function and then
// the user pointer does not get an older pointer.
void VqIO::SetReceivedCallback(ReceivedCallback fn, void *user) {
  receivedUser_.store(user);
  receivedFn_.store(fn);
}

void VqIO::SetWrittenCallback(WrittenCallback fn, void *user) {
  writtenUser_.store(user);
  writtenFn_.store(fn);
}

// Under the close lock, so that whoever sets the callback and then finds
// the port still open is sure the close that comes will call it.
void VqIO::SetClosedCallback(ClosedCallback fn, void *user) {
  std::lock_guard lock(closeLock_);
  closedUser_.store(user);
  closedFn_.store(fn);
}

void VqIO::SetStateCallback(StateCallback fn, void *user) {
  stateUser_.store(user);
  stateFn_.store(fn);
}

void VqIO::SetFlag(std::atomic<bool> &flag, bool v) {
  // exchange returns the old value, so only a real change reaches the state callback; setting a
  // flag to what it already holds notifies no one.
  if (flag.exchange(v, std::memory_order_acq_rel) == v) return;
  if (auto fn = stateFn_.load()) fn(stateUser_.load());
}

void VqIO::SetDeviceName(const char *format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text to the 160-byte field and always ends it with a NUL.
  std::vsnprintf(deviceName_, sizeof deviceName_, format, args);
  va_end(args);
}

void VqIO::ClearFlags() {
  SetOpened(false);
  SetBroken(false);
  SetReadEnded(false);
  SetReadCanceled(false);
  // closeAtOnce_ is not one of the watched flags, so it is reset without a state callback.
  closeAtOnce_.store(false, std::memory_order_release);
}

void VqIO::Close() {
  int nesting;
  {
    std::lock_guard lock(closeLock_);
    // The count is taken before the close. A second close, from another thread or from the closed
    // callback on this thread (the lock is recursive), sees nesting above 0 and skips the device
    // close.
    nesting = closeNesting_++;
  }
  if (nesting == 0 && IsOpened()) {
    CloseDevice();
    ClosedCallback fn;
    void *user;
    {
      std::lock_guard lock(closeLock_);
      // Clearing opened and reading the callback under one lock pairs with SetClosedCallback:
      // whichever callback was set before this point is the one that gets called.
      SetOpened(false);
      fn = closedFn_.load();
      user = closedUser_.load();
    }
    // Called outside the lock, so the callback may take other locks without holding the close
    // lock.
    if (fn) fn(user);
  }
  std::lock_guard lock(closeLock_);
  --closeNesting_;
}

void VqIO::SetWriteFilter(std::shared_ptr<const VqFilter> filter) {
  std::lock_guard turn(writeLock_);
  filter_ = std::move(filter);
}

VqIO::WriteTurn VqIO::TakeWriteTurn(unsigned &timeout) {
  // An uncontended turn is taken without building a deadline, and `timeout` is left as it was.
  if (writeLock_.try_lock()) return WriteTurn(writeLock_, std::adopt_lock);
  const Deadline asked = Deadline::ZeroMeansNever(timeout);
  // A failed timed wait returns an empty lock, which Write reports as a time-out.
  if (!writeLock_.try_lock_until(asked.ReachedAt())) return WriteTurn();
  timeout = asked.LeftMs();
  return WriteTurn(writeLock_, std::adopt_lock);
}

int VqIO::RefuseWrite() const {
  if (IsOpened())
    SetLastError(ROLLWISE_E_IO, "%s failed and is closing; nothing was written", DeviceName());
  else
    SetLastError(ROLLWISE_E_CLOSED, "%s is closed; nothing was written", DeviceName());
  return -1;
}

// The written callback runs once the turn is given back: a callback may
// write to the port itself.
int VqIO::Write(const uint8_t *buffer, int count, unsigned timeout) {
  if (!CanWrite()) return RefuseWrite();
  if (count < 0 || (buffer == nullptr && count > 0)) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "a write of %d bytes from %s: the count is negative or the buffer null",
                 count, buffer ? "a buffer" : "a null buffer");
    return -1;
  }
  int result;
  {
    unsigned left = timeout;
    WriteTurn turn = TakeWriteTurn(left);
    if (!turn) {
      // another caller's write outlasted this one's time-out
      SetLastError(ROLLWISE_E_TIMEOUT, "another write held %s for the whole write time-out of %u ms", DeviceName(),
                   timeout);
      return 0;
    }
    // The port may have closed while this caller waited for its turn.
    if (!CanWrite()) return RefuseWrite();
    // The reasons counted before the device write are compared afterwards. If the count is
    // unchanged, the transport gave no reason and Write records its own. Example: count 10, the
    // device took 4 and recorded nothing, so the reason names the time-out and says 4 of 10 bytes.
    const unsigned recorded = ReasonCount();
    result = filter_ ? WriteFiltered(buffer, count, left) : WriteDevice(buffer, count, left);
    if (result < count && ReasonCount() == recorded) {
      if (result < 0)
        SetLastError(ROLLWISE_E_IO, "%s refused the write of %d bytes", DeviceName(), count);
      else
        SetLastError(ROLLWISE_E_TIMEOUT, "%s took %d of %d bytes before the write time-out of %u ms ran out",
                     DeviceName(), result, count, timeout);
    }
  }
  if (result > 0) {
    // Runs only when bytes went out; with a filter the result is the caller's count, so the
    // callback gets the caller's own bytes.
    if (auto fn = writtenFn_.load()) fn(buffer, result, writtenUser_.load());
  }
  return result;
}

// A device that took the whole padded copy took the caller's bytes.
int VqIO::WriteFiltered(const uint8_t *buffer, int count, unsigned timeout) {
  const std::vector<uint8_t> copy = filter_->Filter(buffer, count);
  if (copy.empty()) return 0;
  const int padded = static_cast<int>(copy.size());
  const int n = WriteDevice(copy.data(), padded, timeout);
  // Example: 3 caller bytes padded to 8. If the device took 8, or took 5 (more than 3), the caller
  // hears 3; if it took 2, it hears 2.
  return n == padded || n > count ? count : n;
}

int VqIO::ReadAndNotify(uint8_t *buffer, int count, unsigned timeout) {
  if (!CanRead()) return -1;
  int n = ReadDevice(buffer, count, timeout);
  if (n > 0) {
    // Only a positive read reaches the callback; 0 and -1 return without it.
    if (auto fn = receivedFn_.load()) fn(buffer, n, receivedUser_.load());
  }
  return n;
}

}  // namespace rw
