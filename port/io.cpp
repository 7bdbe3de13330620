#include "port/io.h"

#include <chrono>

#include "base/clock.h"

namespace rw {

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

void VqIO::ClearFlags() {
  SetOpened(false);
  SetBroken(false);
  SetReadEnded(false);
  SetReadCanceled(false);
}

void VqIO::Close() {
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

void VqIO::SetWriteFilter(std::shared_ptr<const VqFilter> filter) {
  std::lock_guard turn(writeLock_);
  filter_ = std::move(filter);
}

VqIO::WriteTurn VqIO::TakeWriteTurn(unsigned timeout) {
  if (timeout == 0) return WriteTurn(writeLock_);
  return WriteTurn(writeLock_, std::chrono::milliseconds(timeout));
}

// The written callback runs once the turn is given back: a callback may
// write to the port itself.
int VqIO::Write(const uint8_t *buffer, int count, unsigned timeout) {
  if (!CanWrite()) return -1;
  if (count < 0 || (buffer == nullptr && count > 0)) return -1;
  int result;
  {
    const Deadline asked = Deadline::ZeroMeansNever(timeout);
    WriteTurn turn = TakeWriteTurn(timeout);
    if (!turn) return 0;  // another caller's write outlasted this one's time-out
    // The port may have closed while this caller waited for its turn.
    if (!CanWrite()) return -1;
    result = filter_ ? WriteFiltered(buffer, count, asked.LeftMs()) : WriteDevice(buffer, count, asked.LeftMs());
  }
  if (result > 0) {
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
  return n == padded || n > count ? count : n;
}

int VqIO::ReadAndNotify(uint8_t *buffer, int count, unsigned timeout) {
  if (!CanRead()) return -1;
  int n = ReadDevice(buffer, count, timeout);
  if (n > 0) {
    if (auto fn = receivedFn_.load()) fn(buffer, n, receivedUser_.load());
  }
  return n;
}

}  // namespace rw
