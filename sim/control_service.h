// The control port: a loopback TCP port that takes one command per line and
// answers one line ("ok ..." or "error ..."), so that tests and users can
// change the printer's behaviour while hosts are connected:
//   offline on|off     stop printing and report off-line
//   STATE on|off       switch a named state (paper-out, cover-open, paper-near-end,
//                      cutter-error, ...; see printer_status.cpp): its bit in
//                      the error or information status, and the real-time
//                      status bytes that go with it
//   error BITS         set the whole error status (0 clears; 0x.. hex): the
//                      named error states are bits of it, so this switches
//                      them too; the information states stay as they are
//   silent on|off      keep reading but answer nothing, push nothing
//   hangup             close every host connection in order (FIN)
//   reset              abort every host connection (RST)
//   clear              drop the print data not printed yet
//   status             flags and counters on one line, then "states=" and the
//                      named states that are on (off-line shows as offline=1)
//   network            MAC address, address settings, confirmations and name,
//                      as discovery reports them and requests changed them
//   wait-printed MS    answer once everything received was printed
//   quit               end the virtual printer
#pragma once

#include <map>
#include <memory>
#include <string>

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

  // One command line to its answer (every command but wait-printed, which
  // answers later).
  static std::string Execute(Context &ctx, const std::string &line);

 private:
  struct Client {
    Client(EventLoop &loop, int fd) : fd(fd), waitTimer(loop) {}
    int fd;
    std::string pending;
    bool waiting = false;  // for wait-printed: later lines wait their turn
    EventLoop::Clock::time_point waitUntil;
    LoopTimer waitTimer;
  };
  void Accept();
  void OnReadable(Client &client);
  // Answers the complete lines in order; a wait-printed holds the rest.
  void Answer(Client &client);
  void AwaitPrinted(Client &client);
  bool Reply(Client &client, const std::string &answer);
  void Close(int fd);

  Context &ctx_;
  Endpoint at_;
  int listenFd_ = -1;
  std::map<int, std::unique_ptr<Client>> clients_;
};

}  // namespace rwsim
