// The common base of every port: flags, callbacks and the close and write
// protocols. Transports override the *Device operations only. What a port
// receives goes to its received callback alone: the handle above keeps it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/printf_format.h"
#include "port/write_filter.h"
#include "port/write_turn.h"

namespace rw {

using ReceivedCallback = void (*)(const uint8_t *buffer, int count, void *user);
using WrittenCallback = void (*)(const uint8_t *buffer, int count, void *user);
using ClosedCallback = void (*)(void *user);
using StateCallback = void (*)(void *user);

class VqIO {
 public:
  VqIO() = default;
  VqIO(const VqIO &) = delete;
  VqIO &operator=(const VqIO &) = delete;
  virtual ~VqIO() = default;

  void SetReceivedCallback(ReceivedCallback fn, void *user);
  void SetWrittenCallback(WrittenCallback fn, void *user);
  void SetClosedCallback(ClosedCallback fn, void *user);
  // Called after every change of a flag below (opened, broken, read ended,
  // read canceled), on the thread that changed it, so that whoever waits on
  // the port's state looks again at once. Must not block.
  void SetStateCallback(StateCallback fn, void *user);
  // Later writes send the filter's copy of their bytes and report the
  // caller's count; null sends them as they are.
  void SetWriteFilter(std::shared_ptr<const VqFilter> filter);

  bool IsOpened() const { return opened_.load(std::memory_order_acquire); }
  // The device said it sends no more (a TCP peer closed its side).
  bool IsReadEnded() const { return readEnded_.load(std::memory_order_acquire); }
  // The device failed; the port closes itself.
  bool IsBroken() const { return broken_.load(std::memory_order_acquire); }
  // A close is under way, or the port has no input at all.
  bool IsReadCanceled() const { return readCanceled_.load(std::memory_order_acquire); }

  virtual void CloseDevice() {}
  // Closes once per open: a close that starts while another runs returns at
  // once, so the closed callback fires exactly once.
  void Close();
  // The coming close owes the device nothing (the open that made the port
  // failed): transports skip the wait a goodbye would take.
  void SetCloseAtOnce() { closeAtOnce_.store(true, std::memory_order_release); }
  virtual int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) { return -1; }
  // Writes to the device and reports the written bytes. The caller's bytes
  // go out as one unit: no other write of this port starts before this one
  // is done. A result short of `count` leaves the calling thread's failure
  // reason: the transport's own when it recorded one, else the time-out
  // that ran out.
  int Write(const uint8_t *buffer, int count, unsigned timeout);
  virtual int ReadDevice(uint8_t *buffer, int count, unsigned timeout) { return -1; }
  // One device read; what it got goes to the received callback.
  int ReadAndNotify(uint8_t *buffer, int count, unsigned timeout);

  // How failure sentences name the device ("the printer at 127.0.0.1:9100",
  // "/dev/ttyUSB0"); the transport's open sets it.
  const char *DeviceName() const { return deviceName_; }

 protected:
  void SetDeviceName(const char *format, ...) __attribute__((format(ROLLWISE_PRINTF, 2, 3)));
  void SetOpened(bool v) { SetFlag(opened_, v); }
  void SetReadEnded(bool v) { SetFlag(readEnded_, v); }
  void SetBroken(bool v) { SetFlag(broken_, v); }
  void SetReadCanceled(bool v) { SetFlag(readCanceled_, v); }
  // Every open starts here: all flags false.
  void ClearFlags();
  bool CloseAtOnce() const { return closeAtOnce_.load(std::memory_order_acquire); }
  bool CanWrite() const { return IsOpened() && !IsBroken(); }
  // Runs `fn` in the port's write turn, as a write does, for a port's own
  // writes that do not go through Write.
  template <class Fn>
  auto InWriteTurn(Fn &&fn) {
    std::lock_guard turn(writeLock_);
    return fn();
  }
  bool CanRead() const { return IsOpened() && !IsBroken() && !IsReadEnded() && !IsReadCanceled(); }

 private:
  // The port's one write turn. Every write takes it for its whole device
  // write, short writes, retries and time-out included, so two callers'
  // bytes never interleave on the wire, whatever the transport. The wait
  // for it is bounded by the caller's time-out (0: no limit, as the
  // transports read 0); an empty lock means the turn never came.
  using WriteTurn = std::unique_lock<WriteTurnMutex>;
  // Takes the turn, waiting at most `timeout`; on return `timeout` holds
  // what is left of it for the device write.
  WriteTurn TakeWriteTurn(unsigned &timeout);
  int WriteFiltered(const uint8_t *buffer, int count, unsigned timeout);
  // The failure reason of a write the port did not take at all.
  int RefuseWrite() const;
  void SetFlag(std::atomic<bool> &flag, bool v);

  std::atomic<ReceivedCallback> receivedFn_{nullptr};
  std::atomic<WrittenCallback> writtenFn_{nullptr};
  std::atomic<ClosedCallback> closedFn_{nullptr};
  std::atomic<void *> receivedUser_{nullptr};
  std::atomic<void *> writtenUser_{nullptr};
  std::atomic<void *> closedUser_{nullptr};
  std::atomic<StateCallback> stateFn_{nullptr};
  std::atomic<void *> stateUser_{nullptr};

  int closeNesting_ = 0;
  std::recursive_mutex closeLock_;
  WriteTurnMutex writeLock_;
  std::shared_ptr<const VqFilter> filter_;  // read and set in the write turn

  std::atomic<bool> opened_{false}, broken_{false}, readEnded_{false}, readCanceled_{false}, closeAtOnce_{false};
  char deviceName_[160] = "the port";
};

}  // namespace rw
