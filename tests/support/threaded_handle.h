// Opens an SDK handle around a PtyPort through the real open sequence, so
// tests can feed received bytes into a handle without a network.
#pragma once

#include <poll.h>

#include "sdk/open_sequence.h"
#include "support/pty_port.h"

namespace rwtest {

inline void *OpenPtyHandle(const std::string &path, bool withAutoClose = true) {
  rw::OpenRequest req;
  req.kind = rw::kKindSerial;
  req.announced = withAutoClose;
  req.openPort = [&](rw::Handle &h) {
    auto port = std::make_unique<PtyPort>();
    if (!port->Open(path.c_str())) return false;
    h.port = std::move(port);
    return true;
  };
  void *token = rw::RunOpenSequence(req);
  return withAutoClose ? rw::FinishPortOpen(token, path.c_str()) : token;
}

}  // namespace rwtest
