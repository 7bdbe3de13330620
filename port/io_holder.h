// A reference to a port that printer objects write through; a write fails
// when no port is attached.
#pragma once

#include <atomic>
#include <cstdint>

#include "port/io.h"

namespace rw {

class VqIOHolder {
 public:
  void SetIO(VqIO *io) { io_.store(io, std::memory_order_release); }
  VqIO *GetIO() const { return io_.load(std::memory_order_acquire); }
  bool IsOpened() const {
    auto *p = GetIO();
    return p && p->IsOpened();
  }
  int Write(const uint8_t *b, int n, unsigned t) {
    auto *p = GetIO();
    return p ? p->Write(b, n, t) : -1;
  }

 private:
  std::atomic<VqIO *> io_{nullptr};
};

}  // namespace rw
