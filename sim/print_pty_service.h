// Print data on a pseudo-terminal, as a serial or USB printer takes it on
// its line: ESC/POS commands, real-time status requests and maintenance
// packets arrive mixed on one byte stream, and the stream session's command
// framer tells them apart. The host opens the printed device path (or a
// link to it planted where a device node would be).
#pragma once

#include <memory>
#include <string>

#include "sim/context.h"
#include "sim/maintenance/maintenance_service.h"
#include "sim/service.h"
#include "sim/stream_session.h"

namespace rwsim {

class PrintPtyService : public Service {
 public:
  explicit PrintPtyService(Context &ctx) : ctx_(ctx) {}
  ~PrintPtyService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  Context &ctx_;
  int slave_ = -1;  // held open so the line never hangs up between hosts
  std::shared_ptr<StreamSession> session_;
};

}  // namespace rwsim
