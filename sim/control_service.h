// The control port: a loopback TCP port that takes one command per line and
// answers one line ("ok ..." or "error ..."), so that tests and users can
// change the printer's behaviour while hosts are connected:
//   offline on|off     stop printing and report off-line
//   error BITS         report these error status bits (0 clears; 0x.. hex)
//   silent on|off      keep reading but answer nothing, push nothing
//   hangup             close every host connection in order (FIN)
//   reset              abort every host connection (RST)
//   clear              drop the print data not printed yet
//   status             flags and counters on one line
//   wait-printed MS    answer once everything received was printed
//   quit               end the virtual printer
#pragma once

#include <string>
#include <thread>

#include "sim/context.h"
#include "sim/endpoint.h"
#include "sim/service.h"

namespace rwsim {

class ControlService : public Service {
 public:
  ControlService(Context &ctx, Endpoint at) : ctx_(ctx), at_(std::move(at)) {}
  ~ControlService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

  // One command line to its answer; shared with other front ends.
  static std::string Execute(Context &ctx, const std::string &line);

 private:
  void Loop();
  void Serve(int fd);
  bool Woken();

  Context &ctx_;
  Endpoint at_;
  int listenFd_ = -1;
  int wake_ = -1;
  std::thread thread_;
};

}  // namespace rwsim
