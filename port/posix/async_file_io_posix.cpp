#include "port/posix/async_file_io_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "base/debug_channel.h"
#include "base/clock.h"

namespace rw {
namespace {
constexpr int kSliceMs = 20;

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
  if (fd_ >= 0) ::close(fd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void AsyncFileIOBase_posix::Emit(const std::string &text) {
  DebugText(text.c_str());
  log_.Append(text);
}

bool AsyncFileIOBase_posix::AdoptDescriptor(int fd) {
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    ::close(fd);
    return false;
  }
  if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    ::close(fd);
    return false;
  }
  uint64_t drain;
  while (::read(wakeFd_, &drain, sizeof drain) > 0) {
  }
  {
    std::unique_lock lock(fdLock_);
    fd_ = fd;
  }
  closing_.store(false);
  SetOpened(true);
  SetReadChunkSize(1024);
  StartWorker();
  return IsOpened();
}

// Waits up to sliceMs for `events` on the device or a wake-up; false when
// woken or on a poll error.
bool AsyncFileIOBase_posix::WaitReady(short events, int sliceMs, int *revents) {
  pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
  int r = ::poll(fds, 2, sliceMs);
  *revents = r > 0 ? fds[0].revents : 0;
  if (r < 0 && errno != EINTR) return false;
  return !(r > 0 && (fds[1].revents & POLLIN));
}

int AsyncFileIOBase_posix::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  std::shared_lock lock(fdLock_);
  if (fd_ < 0 || closing_.load()) {
    Emit("Write exit on closed\r\n");
    return -1;
  }
  const Deadline deadline(timeout);
  int written = 0;
  while (written < count) {
    ssize_t n = ::write(fd_, buffer + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Emit(Format("Write failed on error %d\r\n", errno));
      if (errno == EIO || errno == ENODEV || errno == ENXIO) SetBroken(true);
      return -1;
    }
    if (deadline.Exceeded()) {
      Emit(Format("Write canceled on timeout %d. Writted bytes %d.\r\n", static_cast<int>(timeout), written));
      return written;
    }
    int revents = 0;
    if (!WaitReady(POLLOUT, kSliceMs, &revents) || closing_.load() || !IsOpened()) {
      Emit("Write exit on closed\r\n");
      return -1;
    }
    if (revents & (POLLERR | POLLNVAL)) {
      Emit(Format("Write failed on error %d\r\n", EIO));
      SetBroken(true);
      return -1;
    }
  }
  return written;
}

int AsyncFileIOBase_posix::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  std::shared_lock lock(fdLock_);
  if (fd_ < 0 || closing_.load()) {
    Emit("Read exit on closed\r\n");
    SetBroken(true);
    return -1;
  }
  const Deadline deadline = Deadline::ZeroMeansNever(timeout);
  for (;;) {
    ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
    if (n > 0) return static_cast<int>(n);
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      // End of file or an error on a device means the device went away.
      Emit(Format("Read failed on error %d\r\n", n == 0 ? EIO : errno));
      SetBroken(true);
      return -1;
    }
    if (IsReadCanceled()) {
      Emit("Read canceled by application. Readed bytes 0.\r\n");
      return 0;
    }
    if (deadline.Reached()) return 0;
    int revents = 0;
    int slice = timeout == 0 ? kSliceMs : static_cast<int>(std::min<uint64_t>(kSliceMs, timeout));
    if (!WaitReady(POLLIN, slice, &revents)) return 0;
    if (revents & (POLLERR | POLLNVAL)) {
      Emit(Format("Read failed on error %d\r\n", EIO));
      SetBroken(true);
      return -1;
    }
    if ((revents & POLLHUP) && !(revents & POLLIN)) {
      Emit(Format("Read failed on error %d\r\n", EIO));
      SetBroken(true);
      return -1;
    }
    if (!IsOpened() || closing_.load()) return 0;
  }
}

void AsyncFileIOBase_posix::CloseDevice() {
  closing_.store(true);
  SetReadCanceled(true);
  if (wakeFd_ >= 0) {
    uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
  }
  StopWorker();
  std::unique_lock lock(fdLock_);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    log_.Append("Closed\r\n");
  }
}

}  // namespace rw
