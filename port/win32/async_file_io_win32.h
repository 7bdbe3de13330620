// Overlapped device I/O for the serial, USB and parallel transports: every
// read and write is an overlapped call whose wait also watches a cancel
// event, and a close cancels what is pending (CancelIoEx) before the
// handle goes.
#pragma once

#include <windows.h>

#include <atomic>
#include <shared_mutex>
#include <string>

#include "port/port_log.h"
#include "port/thread_io.h"
#include "port/win32/unique_handle_win32.h"

namespace rw {

class AsyncFileIOBase_win32 : public virtual VqThreadIO {
 public:
  AsyncFileIOBase_win32();
  ~AsyncFileIOBase_win32() override;

  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  int ReadDevice(uint8_t *buffer, int count, unsigned timeout) override;
  void CloseDevice() override;
  void SetLogDirectory(const char *directory) { log_.SetDirectory(directory); }

 protected:
  // Takes ownership of a handle opened with FILE_FLAG_OVERLAPPED and starts
  // the worker, reading up to `readChunk` bytes at a time; with 0 the port
  // is write-only and has no worker.
  bool AdoptHandle(HANDLE handle, int readChunk = 1024);
  template <class Fn>
  auto WithHandle(Fn &&fn) {
    std::shared_lock lock(lock_);
    return fn(closing_.load() ? INVALID_HANDLE_VALUE : handle_.Get());
  }
  void Emit(const std::string &text);

 private:
  int WriteTo(HANDLE h, const uint8_t *buffer, int count, unsigned timeout);
  int ReadFrom(HANDLE h, uint8_t *buffer, int count, unsigned timeout);
  // Waits for an overlapped call to finish; on a time-out or a close it is
  // cancelled. The bytes it moved, or -1 with the error in `error`.
  int Complete(HANDLE h, OVERLAPPED *call, unsigned timeout, DWORD *error);

  UniqueHandle handle_, cancel_, readDone_, writeDone_;
  std::atomic<bool> closing_{false};
  std::shared_mutex lock_;
  PortLog log_;
};

}  // namespace rw
