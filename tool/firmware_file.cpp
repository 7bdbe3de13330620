/*
 * Reads a whole file into memory, refusing anything that is not a non-empty regular file within a
 * byte limit. The file is opened once, non-blocking, and every check is made on that open
 * descriptor, which Descriptor closes on each return path. Every failure becomes a FileBytes
 * carrying an empty byte array and a short reason text, either fixed or the system's errno
 * message.
 */
#include "tool/firmware_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstring>

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileBytes Failure(const QString &why) { return FileBytes{{}, why}; }

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// The limit is shown in whole MiB by shifting out 20 bits: the default of 256 << 20 gives "is
// larger than 256 MiB", and a limit under 1 MiB shows as 0.
QString TooLarge(int64_t limit) { return QString("is larger than %1 MiB").arg(limit >> 20); }

}  // namespace

FileBytes ReadWholeFile(const QString &path, int64_t limit) {
  if (path.isEmpty()) return Failure("no file chosen");
  // Non-blocking, so that opening a FIFO does not wait for a writer; the
  // type is then checked on what was actually opened.
  Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return Failure(SystemReason(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Failure(SystemReason(errno));
  if (!S_ISREG(info.st_mode)) return Failure(KindOf(info.st_mode));
  // The size is tested before reading so that an oversized file is refused without touching its
  // contents.
  if (info.st_size > limit) return Failure(TooLarge(limit));
  if (info.st_size == 0) return Failure("is empty");

  // The file may change while it is read: never take more than the limit.
  QByteArray bytes;
  bytes.reserve(static_cast<int>(info.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    // A read interrupted by a signal is retried rather than treated as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(SystemReason(errno));
    if (n == 0) break;
    // The running total is checked on every chunk, because st_size only reflects the file when
    // fstat ran.
    if (bytes.size() + n > limit) return Failure(TooLarge(limit));
    bytes.append(chunk, static_cast<int>(n));
  }
  // A file that was truncated to nothing after fstat is still reported as empty.
  if (bytes.isEmpty()) return Failure("is empty");
  return FileBytes{bytes, {}};
}
