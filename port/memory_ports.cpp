/*
 * Implements the write-only ports. FixedBuffer hands out disjoint ranges of one fixed allocation
 * through an atomic length, so buffer writes never overlap or overrun. The memory port copies
 * bytes as they are, and the hex port turns each write or string into one CRLF line kept
 * NUL-terminated. The file port appends to a stdio file guarded by its own mutex. Each open clears
 * the flags and then marks reading as ended and canceled, so CanRead stays false.
 */
#include "port/memory_ports.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "base/last_error.h"

namespace rw {

bool FixedBuffer::Allocate(uint32_t capacity) {
  // When the allocation fails, reset leaves no buffer, so Reserve refuses every later write.
  data_.reset(new (std::nothrow) uint8_t[capacity]);
  if (!data_) return false;
  capacity_ = capacity;
  length_.store(0);
  return true;
}

int64_t FixedBuffer::Reserve(uint32_t size, uint32_t slack) {
  if (!data_) return -1;
  uint32_t old = length_.load(std::memory_order_relaxed);
  do {
    // The sum is taken in 64 bits so it cannot wrap. On a lost race compare_exchange_weak reloads
    // `old` and the fit is checked again. Example: capacity 100, length 90, size 8, slack 1 gives
    // 99, which fits; the call returns 90 and length becomes 98. The slack byte is not counted, so
    // the next write starts on it.
    if (static_cast<uint64_t>(old) + size + slack > capacity_) return -1;
  } while (!length_.compare_exchange_weak(old, old + size, std::memory_order_acq_rel));
  return old;
}

bool BufferPort::OpenBuffer(uint32_t capacity) {
  ClearFlags();
  if (capacity == 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "a buffer capacity of 0 bytes: it must be above 0");
    return false;
  }
  if (!buffer_.Allocate(capacity)) {
    SetLastError(ROLLWISE_E_NO_MEMORY, "no memory for a buffer of %u bytes", capacity);
    return false;
  }
  buffer_.Data()[0] = 0;  // the hex text is terminated from the start
  SetOpened(true);
  // Ended and canceled reads make CanRead false, so this port takes no reads.
  SetReadEnded(true);
  SetReadCanceled(true);
  return IsOpened();
}

int BufferPort::RefuseToFit(uint64_t size, const char *unit) const {
  SetLastError(ROLLWISE_E_IO, "%llu %s do not fit: %s holds %u of its %u", static_cast<unsigned long long>(size),
               unit, DeviceName(), buffer_.Length(), buffer_.Capacity());
  return -1;
}

// A write is taken whole or not at all.
int VqMemoryIO::WriteDevice(const uint8_t *buffer, int count, unsigned) {
  if (count < 0) return -1;
  // Slack 0 because raw bytes need no terminator; a count of 0 reserves nothing and returns 0.
  int64_t at = buffer_.Reserve(static_cast<uint32_t>(count), 0);
  if (at < 0) return RefuseToFit(static_cast<uint64_t>(count), "bytes");
  if (count > 0) std::memcpy(buffer_.Data() + at, buffer, static_cast<size_t>(count));
  return count;
}

// Each write becomes one line: "1B 40 \r\n", terminated but not counted.
int VqHexCmdGeneratorIO::WriteDevice(const uint8_t *buffer, int count, unsigned) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (count < 0) return -1;
  // Three characters per byte plus CRLF: 2 bytes give 8 characters, "1B 40 \r\n". The slack byte
  // holds the terminator, which is why the refusal counts chars + 1.
  const uint64_t chars = 3 * static_cast<uint64_t>(count) + 2;
  int64_t at = chars < UINT32_MAX ? buffer_.Reserve(static_cast<uint32_t>(chars), 1) : -1;
  if (at < 0) return RefuseToFit(chars + 1, "characters");
  char *out = reinterpret_cast<char *>(buffer_.Data()) + at;
  for (int i = 0; i < count; ++i) {
    *out++ = kDigits[buffer[i] >> 4];
    *out++ = kDigits[buffer[i] & 0x0F];
    *out++ = ' ';
  }
  *out++ = '\r';
  *out++ = '\n';
  *out = 0;
  return count;
}

int VqHexCmdGeneratorIO::WriteString(const char *text) {
  if (text == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the text is null");
    return -1;
  }
  if (!IsOpened()) {
    SetLastError(ROLLWISE_E_CLOSED, "%s is closed", DeviceName());
    return -1;
  }
  // In the write turn: every line ends its text with a terminator just
  // past its own range, which the next line overwrites, so lines must not
  // be written at once.
  return InWriteTurn([&] {
    size_t n = std::strlen(text);
    // The bound keeps n + 2 within uint32 and n within the int result. CRLF is reserved but not
    // counted in what is returned.
    int64_t at = n <= INT32_MAX - 3 ? buffer_.Reserve(static_cast<uint32_t>(n) + 2, 1) : -1;
    if (at < 0) return RefuseToFit(uint64_t{n} + 3, "characters");
    char *out = reinterpret_cast<char *>(buffer_.Data()) + at;
    std::memcpy(out, text, n);
    out[n] = '\r';
    out[n + 1] = '\n';
    out[n + 2] = 0;
    return static_cast<int>(n);
  });
}

VqFileIO::~VqFileIO() {
  if (file_) std::fclose(file_);
}

bool VqFileIO::Append(const char *path) {
  ClearFlags();
  if (path == nullptr || *path == '\0') {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the file path is %s", path ? "empty" : "null");
    return false;
  }
  // "file " plus at most 150 path characters fits the 160-byte name field.
  SetDeviceName("file %.150s", path);
  // The mutex keeps a reopen from closing file_ under a WriteDevice or CloseDevice running on
  // another thread.
  std::lock_guard lock(mutex_);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // Not inherited by programs the application starts ("e": close-on-exec).
  file_ = std::fopen(path, "ab+e");
  if (!file_) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open %s for appending: %s", path, SystemReason(errno));
    return false;
  }
  std::fseek(file_, 0, SEEK_END);
  SetOpened(true);
  SetReadEnded(true);
  SetReadCanceled(true);
  return true;
}

int VqFileIO::WriteDevice(const uint8_t *buffer, int count, unsigned) {
  std::lock_guard lock(mutex_);
  if (!file_ || count < 0) return -1;
  const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), file_);
  if (written < static_cast<size_t>(count))
    SetLastError(ROLLWISE_E_IO, "%s took %zu of %d bytes: %s", DeviceName(), written, count, SystemReason(errno));
  return static_cast<int>(written);
}

void VqFileIO::CloseDevice() {
  std::lock_guard lock(mutex_);
  if (file_) {
    std::fclose(file_);
    // Nulling file_ makes later WriteDevice calls return -1 and keeps the destructor from closing
    // the file again.
    file_ = nullptr;
  }
}

}  // namespace rw
