// The three holders a handle writes printer commands through. The receipt
// and label printers carry a write time-out the caller can change; setting
// packages always use a fixed one.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "port/io_holder.h"

namespace rw {

class VqPrinter : public VqIOHolder {
 public:
  static constexpr unsigned kTimeoutAtCreation = 600000;
  static constexpr unsigned kTimeoutAfterOpen = 3600000;

  unsigned WriteTimeout() const { return timeout_.load(std::memory_order_relaxed); }
  void SetWriteTimeout(unsigned ms) { timeout_.store(ms, std::memory_order_relaxed); }

  // Writes a whole command with the current time-out: true when every byte
  // reached the port.
  bool WriteCommand(std::span<const uint8_t> bytes) {
    int n = Write(bytes.data(), static_cast<int>(bytes.size()), WriteTimeout());
    return n == static_cast<int>(bytes.size());
  }

 private:
  std::atomic<unsigned> timeout_{kTimeoutAtCreation};
};

class VqPosPrinter : public VqPrinter {};
class VqLabelPrinter : public VqPrinter {};

class VqIOSettingPackage : public VqIOHolder {
 public:
  static constexpr unsigned kWriteTimeout = 10000;
  bool WritePackage(std::span<const uint8_t> bytes) {
    int n = Write(bytes.data(), static_cast<int>(bytes.size()), kWriteTimeout);
    return n == static_cast<int>(bytes.size());
  }
};

}  // namespace rw
