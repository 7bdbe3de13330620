// Fixed-size byte ring with one producer and one consumer and no lock: the
// producer moves only the write index, the consumer only the read index.
// Holds at most capacity - 1 bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace rw {

class SpscByteRing {
 public:
  static constexpr uint32_t kCapacity = 16384;

  // Buffers are allocated when a port opens, not for every embedded port.
  void Allocate() {
    if (!data_) data_ = std::make_unique<uint8_t[]>(kCapacity);
  }
  bool Allocated() const { return data_ != nullptr; }

  bool Push(uint8_t b) {
    uint32_t w = write_.load(std::memory_order_relaxed);
    uint32_t next = (w + 1) % kCapacity;
    if (next == read_.load(std::memory_order_acquire)) return false;
    data_[w] = b;
    write_.store(next, std::memory_order_release);
    return true;
  }
  bool Pop(uint8_t &b) {
    uint32_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return false;
    b = data_[r];
    read_.store((r + 1) % kCapacity, std::memory_order_release);
    return true;
  }
  uint32_t Size() const {
    uint32_t w = write_.load(std::memory_order_acquire), r = read_.load(std::memory_order_acquire);
    return (w + kCapacity - r) % kCapacity;
  }
  // Consumer side: drops up to `count` bytes from the front.
  void Skip(uint32_t count) {
    uint8_t b;
    while (count-- > 0 && Pop(b)) {
    }
  }
  void SkipAll() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

 private:
  std::unique_ptr<uint8_t[]> data_;
  std::atomic<uint32_t> read_{0}, write_{0};
};

}  // namespace rw
