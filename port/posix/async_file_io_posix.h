// Device I/O on a non-blocking file descriptor for the serial, USB and
// parallel transports: writes and reads wait with poll() in short slices,
// honouring time-outs and the cancel flags, and a wake-up descriptor ends a
// pending wait when the port closes.
#pragma once

#include <string>

#include "port/port_log.h"
#include "port/posix/wakeable_descriptor.h"
#include "port/thread_io.h"

namespace rw {

class AsyncFileIOBase_posix : public virtual VqThreadIO {
 public:
  AsyncFileIOBase_posix();
  ~AsyncFileIOBase_posix() override;

  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  int ReadDevice(uint8_t *buffer, int count, unsigned timeout) override;
  void CloseDevice() override;
  // Also writes the port's diagnostics into a log file in `directory`.
  void SetLogDirectory(const char *directory) { log_.SetDirectory(directory); }

 protected:
  // Takes ownership of an open descriptor (made non-blocking here) and
  // starts the worker, reading up to `readChunk` bytes at a time; with 0
  // the port is write-only and has no worker. Transports call it at the
  // end of their open.
  bool AdoptDescriptor(int fd, int readChunk = 1024);
  // Whether a read that returned 0 bytes means the device went away, as it
  // does for a terminal; a device whose reads may legitimately come back
  // empty asks the descriptor instead.
  virtual bool EmptyReadMeansGone(int fd) const { return true; }
  // Runs `fn(fd)` while the descriptor cannot be closed underneath; fd is
  // -1 once the port closes.
  template <class Fn>
  auto WithDescriptor(Fn &&fn) {
    return device_.With(std::forward<Fn>(fn));
  }
  // Reports a diagnostic: debug channel and, when enabled, the port log.
  void Emit(const std::string &text);

 private:
  int WriteTo(int fd, const uint8_t *buffer, int count, unsigned timeout);
  int ReadFrom(int fd, uint8_t *buffer, int count, unsigned timeout);

  WakeableDescriptor device_;
  PortLog log_;
};

}  // namespace rw
