// A printer on a parallel port: write-only, so it has no worker and reads
// always refuse.
#pragma once

#include "port/thread_io.h"

namespace rw {

class VqLptIO : public virtual VqThreadIO {
 public:
  virtual bool OpenDefault(const char *name) {
    ClearFlags();
    return false;
  }
};

}  // namespace rw
