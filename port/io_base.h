// Common base of every port: flags, callbacks, write filter and the close
// protocol. Transports override the *Device operations only.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "port/filter.h"
#include "port/write_turn.h"

namespace rw {

using ReceivedCallback = void (*)(const uint8_t *buffer, int count, void *user);
using WrittenCallback = void (*)(const uint8_t *buffer, int count, void *user);
using ClosedCallback = void (*)(void *user);

class VqIOBase {
 public:
  VqIOBase() = default;
  VqIOBase(const VqIOBase &) = delete;
  VqIOBase &operator=(const VqIOBase &) = delete;
  virtual ~VqIOBase() = default;

  virtual void SetReceivedCallback(ReceivedCallback fn, void *user);
  virtual void SetWrittenCallback(WrittenCallback fn, void *user);
  virtual void SetClosedCallback(ClosedCallback fn, void *user);
  virtual void SetWriteFilter(VqFilter *filter) { filter_ = filter; }
  virtual VqFilter *GetWriteFilter() const { return filter_; }

  // Opens from one text with default parameters; the base only resets flags.
  virtual bool OpenDefault(const char *name);

  virtual bool IsOpened() const { return opened_.load(std::memory_order_acquire); }
  virtual void SetOpened(bool v) { opened_.store(v, std::memory_order_release); }
  virtual bool IsReadEnded() const { return readEnded_.load(std::memory_order_acquire); }
  virtual void SetReadEnded(bool v) { readEnded_.store(v, std::memory_order_release); }
  virtual bool IsWriteEnded() const { return writeEnded_.load(std::memory_order_acquire); }
  virtual void SetWriteEnded(bool v) { writeEnded_.store(v, std::memory_order_release); }
  virtual bool IsBroken() const { return broken_.load(std::memory_order_acquire); }
  virtual void SetBroken(bool v) { broken_.store(v, std::memory_order_release); }
  virtual bool IsReadCanceled() const { return readCanceled_.load(std::memory_order_acquire); }
  virtual void SetReadCanceled(bool v) { readCanceled_.store(v, std::memory_order_release); }
  virtual bool IsWriteCanceled() const { return writeCanceled_.load(std::memory_order_acquire); }
  virtual void SetWriteCanceled(bool v) { writeCanceled_.store(v, std::memory_order_release); }

  virtual void CloseDevice() {}
  // Closes once per open: a close that starts while another runs returns at
  // once, so the closed callback fires exactly once.
  virtual void Close();
  virtual void SkipAvailable() {}
  virtual void Flush() {}
  virtual int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) { return -1; }
  // Applies the filter, writes to the device and reports the written bytes.
  // The caller's bytes go out as one unit: no other write of this port
  // starts before this one is done.
  virtual int Write(const uint8_t *buffer, int count, unsigned timeout);
  virtual int ReadDevice(uint8_t *buffer, int count, unsigned timeout) { return -1; }
  virtual int ReadAndNotify(uint8_t *buffer, int count, unsigned timeout);
  virtual int Receive(uint8_t *buffer, int count, unsigned timeout) { return ReadAndNotify(buffer, count, timeout); }
  virtual int Read(uint8_t *buffer, int count, unsigned timeout) { return Receive(buffer, count, timeout); }

 protected:
  // Every open starts here: all six flags false.
  void ClearFlags();
  bool CanWrite() const { return IsOpened() && !IsBroken() && !IsWriteEnded() && !IsWriteCanceled(); }
  bool CanRead() const { return IsOpened() && !IsBroken() && !IsReadEnded() && !IsReadCanceled(); }

  // The port's one write turn. Every write takes it for its whole device
  // write, short writes, retries and time-out included, so two callers'
  // bytes never interleave on the wire, whatever the transport. The wait
  // for it is bounded by the caller's time-out (0: no limit, as the
  // transports read 0); an empty lock means the turn never came.
  using WriteTurn = std::unique_lock<WriteTurnMutex>;
  WriteTurn TakeWriteTurn(unsigned timeout);
  // Write's filter and device write, for a holder of the turn; reports
  // nothing, so that the written callback can run after the turn is given
  // back (a callback may write to the port itself).
  int WriteHoldingTurn(const uint8_t *buffer, int count, unsigned timeout);
  void NotifyWritten(const uint8_t *buffer, int count);

 private:
  std::atomic<ReceivedCallback> receivedFn_{nullptr};
  std::atomic<WrittenCallback> writtenFn_{nullptr};
  std::atomic<ClosedCallback> closedFn_{nullptr};
  std::atomic<void *> receivedUser_{nullptr};
  std::atomic<void *> writtenUser_{nullptr};
  std::atomic<void *> closedUser_{nullptr};

  int closeNesting_ = 0;
  std::recursive_mutex closeLock_;
  WriteTurnMutex writeLock_;

  std::atomic<bool> opened_{false}, broken_{false}, readEnded_{false}, writeEnded_{false},
      readCanceled_{false}, writeCanceled_{false};
  std::atomic<VqFilter *> filter_{nullptr};
};

}  // namespace rw
