/*
 * Runs blocking-style writes and reads with time-outs over a non-blocking descriptor held in a
 * WakeableDescriptor. AdoptDescriptor makes the descriptor non-blocking, prepares the wake-up
 * channel, hands the descriptor over and starts the worker. WriteDevice and ReadDevice run their
 * loops inside device_.With, so the descriptor cannot be closed while a loop uses it. Each loop
 * retries on EAGAIN or EINTR and waits in device_.Poll, which answers Woken once a close has
 * begun. CloseDevice cancels reads, begins the close, stops the worker and only then releases the
 * descriptor.
 */
#include "port/posix/async_file_io_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/clock.h"
#include "base/debug_channel.h"
#include "base/last_error.h"

namespace rw {
namespace {
// A device that reads empty at once without having gone (some USB
// printers answer every read so) gives no sign of input to wait for: the
// reader looks again after this pause, which a close ends at once.
constexpr int kEmptyReadPauseMs = 1;

// Up to two ints go into a 128-byte buffer, and snprintf cuts longer text; b defaults to 0 so
// one-argument formats can use it too.
std::string Format(const char *format, int a, int b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}
}  // namespace

AsyncFileIOBase_posix::AsyncFileIOBase_posix() = default;

AsyncFileIOBase_posix::~AsyncFileIOBase_posix() {
  // Stop the worker before the descriptors go away.
  if (IsOpened()) CloseDevice();
}

void AsyncFileIOBase_posix::Emit(const std::string &text) {
  DebugText(text.c_str());
  log_.Append(text);
}

// Ownership of fd passes on every path: on either failure it is closed here, so the caller must
// not close it again. After StartWorker the result is IsOpened(), so a worker start that leaves
// the port closed reports failure.
bool AsyncFileIOBase_posix::AdoptDescriptor(int fd, int readChunk) {
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "%s cannot be made non-blocking: %s", DeviceName(), SystemReason(errno));
    ::close(fd);
    return false;
  }
  if (!device_.PrepareWake()) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "the system refused a wake-up descriptor for %s: %s", DeviceName(),
                 SystemReason(errno));
    ::close(fd);
    return false;
  }
  device_.Adopt(fd);
  SetOpened(true);
  // A write-only port marks its reads ended and canceled, so nothing ever waits for input.
  if (readChunk <= 0) {
    SetReadEnded(true);
    SetReadCanceled(true);
    return true;
  }
  SetReadChunkSize(readChunk);
  StartWorker();
  return IsOpened();
}

int AsyncFileIOBase_posix::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  return device_.With([&](int fd) { return WriteTo(fd, buffer, count, timeout); });
}

// Returns the byte count on success or time-out and -1 on close or error; a zero-byte write or
// EAGAIN falls through to the deadline check and then to poll.
int AsyncFileIOBase_posix::WriteTo(int fd, const uint8_t *buffer, int count, unsigned timeout) {
  auto closed = [&](int written) {
    Emit("Write exit on closed\r\n");
    SetLastError(ROLLWISE_E_CLOSED, "%s was closed after %d of %d bytes were written", DeviceName(), written, count);
    return -1;
  };
  auto failed = [&](int error) {
    Emit(Format("Write failed on error %d\r\n", error));
    SetLastError(ROLLWISE_E_IO, "writing to %s failed: %s", DeviceName(), SystemReason(error));
    return -1;
  };
  if (fd < 0) return closed(0);
  const Deadline deadline(timeout);
  int written = 0;
  while (written < count) {
    ssize_t n = ::write(fd, buffer + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      const int error = errno;
      // These errors mean the device itself is gone, so the port is marked broken rather than
      // merely failed.
      if (error == EIO || error == ENODEV || error == ENXIO) SetBroken(true);
      return failed(error);
    }
    // A time-out is not an error: the partial count goes back and the caller sees a short write.
    if (deadline.Exceeded()) {
      Emit(Format("Write canceled on timeout %d. Writted bytes %d.\r\n", static_cast<int>(timeout), written));
      return written;
    }
    short revents = 0;
    // A wake-up, a close in progress or a port no longer open all count as closed, reporting the
    // bytes written so far.
    if (device_.Poll(fd, POLLOUT, WakeableDescriptor::PollTimeout(deadline.LeftMs()), &revents) ==
            WakeableDescriptor::Wait::Woken ||
        device_.Closing() || !IsOpened())
      return closed(written);
    if (revents & (POLLERR | POLLNVAL)) {
      SetBroken(true);
      return failed(EIO);
    }
  }
  return written;
}

int AsyncFileIOBase_posix::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  return device_.With([&](int fd) { return ReadFrom(fd, buffer, count, timeout); });
}

// A zero time-out waits without end; the result is the bytes read, 0 for nothing, a cancel, a
// time-out or a wake-up, and -1 once the device is broken.
int AsyncFileIOBase_posix::ReadFrom(int fd, uint8_t *buffer, int count, unsigned timeout) {
  if (fd < 0) {
    Emit("Read exit on closed\r\n");
    SetBroken(true);
    return -1;
  }
  const Deadline deadline = Deadline::ZeroMeansNever(timeout);
  for (;;) {
    ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
    if (n > 0) return static_cast<int>(n);
    // A device whose empty read is not a departure is paused briefly and 0 returned, so the
    // worker's next call reads again.
    if (n == 0 && !EmptyReadMeansGone(fd)) {
      device_.Pause(kEmptyReadPauseMs);
      return 0;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      // End of file or an error on a device means the device went away.
      Emit(Format("Read failed on error %d\r\n", n == 0 ? EIO : errno));
      SetBroken(true);
      return -1;
    }
    // The cancel flag is checked only after a read found nothing, so bytes already waiting are
    // still delivered.
    if (IsReadCanceled()) {
      Emit("Read canceled by application. Readed bytes 0.\r\n");
      return 0;
    }
    if (deadline.Reached()) return 0;
    short revents = 0;
    if (device_.Poll(fd, POLLIN, WakeableDescriptor::PollTimeout(deadline.LeftMs()), &revents) ==
        WakeableDescriptor::Wait::Woken)
      return 0;
    if (revents & (POLLERR | POLLNVAL)) {
      Emit(Format("Read failed on error %d\r\n", EIO));
      SetBroken(true);
      return -1;
    }
    // A hang-up still carrying POLLIN leaves the loop to read what remains first; only a bare
    // hang-up ends the device.
    if ((revents & POLLHUP) && !(revents & POLLIN)) {
      Emit(Format("Read failed on error %d\r\n", EIO));
      SetBroken(true);
      return -1;
    }
    if (!IsOpened() || device_.Closing()) return 0;
  }
}

// Reads are canceled before the worker is woken, so that it stops rather
// than taking the close for a device that failed.
void AsyncFileIOBase_posix::CloseDevice() {
  // Canceling first keeps the woken worker from treating the close as a failed device.
  SetReadCanceled(true);
  device_.BeginClose();
  StopWorker();
  // "Closed" is logged only when Release reports it let go of a descriptor, so a second close logs
  // nothing.
  if (device_.Release()) log_.Append("Closed\r\n");
}

}  // namespace rw
