// Ports without a printer behind them: they collect the command bytes in a
// memory buffer, as hexadecimal text lines, or in a file. All are
// write-only: they have no worker thread and reads fail.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "port/io.h"

namespace rw {

// A fixed buffer allocated at open; writes reserve their space atomically
// so that even concurrent writers never run past it.
class FixedBuffer {
 public:
  bool Allocate(uint32_t capacity);
  // Reserves `size` bytes if `size + slack` still fit: the offset, or -1.
  int64_t Reserve(uint32_t size, uint32_t slack);
  uint8_t *Data() const { return data_.get(); }
  uint32_t Length() const { return length_.load(std::memory_order_acquire); }
  uint32_t Capacity() const { return capacity_; }
  void Clear() { length_.store(0, std::memory_order_release); }

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t capacity_ = 0;
  std::atomic<uint32_t> length_{0};
};

// The two buffer ports: a buffer of the caller's capacity allocated at open,
// never moved or grown, so pointers handed out stay valid while the handle
// lives (even after a close).
class BufferPort : public virtual VqIO {
 public:
  bool OpenBuffer(uint32_t capacity);
  uint32_t GetLength() const { return buffer_.Length(); }
  void Clear() { buffer_.Clear(); }

 protected:
  // Records why `size` more bytes (of `unit`s) do not fit; returns -1.
  int RefuseToFit(uint64_t size, const char *unit) const;
  FixedBuffer buffer_;
};

class VqMemoryIO : public BufferPort {
 public:
  VqMemoryIO() { SetDeviceName("the memory buffer"); }
  const uint8_t *GetData() const { return buffer_.Data(); }
  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
};

class VqHexCmdGeneratorIO : public BufferPort {
 public:
  VqHexCmdGeneratorIO() { SetDeviceName("the hex text buffer"); }
  // Appends the caller's text as its own line: characters taken, or -1.
  int WriteString(const char *text);
  const char *GetData() const { return reinterpret_cast<const char *>(buffer_.Data()); }
  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
};

class VqFileIO : public virtual VqIO {
 public:
  ~VqFileIO() override;
  // Opens the file for appending, creating it when missing.
  bool Append(const char *path);

  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  void CloseDevice() override;

 private:
  std::mutex mutex_;
  FILE *file_ = nullptr;
};

}  // namespace rw
