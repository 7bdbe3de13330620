// A printer port on a device node opened by its path and held exclusively:
// USB printers (the usblp driver's /dev/usb/lpN) and parallel printers
// (/dev/lpN). Keeps why its last open failed, for the caller's report.
#pragma once

#include <string>

#include "port/posix/async_file_io_posix.h"

namespace rw {

class DeviceNodeIO_posix : public AsyncFileIOBase_posix {
 public:
  // "path: reason" of the last open that failed; empty after a success.
  const std::string &OpenFailure() const { return failure_; }

 protected:
  // Opens `path` for reading and writing, refused while another program
  // holds it; `readChunk` as AdoptDescriptor takes it.
  bool OpenNode(const std::string &path, int readChunk);
  void SetOpenFailure(std::string why) { failure_ = std::move(why); }
  // usblp hands a zero-length packet from the printer on as a read of 0
  // bytes; a node that went away says so by a hang-up or an error.
  bool EmptyReadMeansGone(int fd) const override;

 private:
  std::string failure_;
};

}  // namespace rw
