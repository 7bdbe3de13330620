// A printer port on a device path, opened exclusively for overlapped I/O:
// USB printer interfaces (their SetupAPI interface paths) and parallel
// ports (LPTn). Keeps why its last open failed, for the caller's report.
#pragma once

#include <string>

#include "port/win32/async_file_io_win32.h"

namespace rw {

class DeviceNodeIO_win32 : public AsyncFileIOBase_win32 {
 public:
  // "path: reason" of the last open that failed; empty after a success.
  const std::string &OpenFailure() const { return failure_; }

 protected:
  bool OpenNode(const std::string &path, int readChunk);
  void SetOpenFailure(std::string why) { failure_ = std::move(why); }

 private:
  std::string failure_;
};

}  // namespace rw
