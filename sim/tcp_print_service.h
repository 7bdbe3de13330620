// Print data over TCP (a printer's port 9100): every accepted connection
// becomes a stream session on its own thread.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/context.h"
#include "sim/endpoint.h"
#include "sim/service.h"
#include "sim/stream_session.h"

namespace rwsim {

class TcpPrintService : public Service {
 public:
  TcpPrintService(Context &ctx, Endpoint at) : ctx_(ctx), at_(std::move(at)) {}
  ~TcpPrintService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  struct Running {
    std::shared_ptr<StreamSession> session;
    std::thread thread;
  };
  void AcceptLoop();
  // Joins the threads of sessions that ended and lets their objects go.
  void JoinFinished();

  Context &ctx_;
  Endpoint at_;
  int listenFd_ = -1;
  int wake_ = -1;   // Stop() ends the accept loop
  int ended_ = -1;  // a session ended: its thread is to be joined
  std::thread acceptor_;
  std::mutex sessionsMutex_;
  std::vector<Running> sessions_;
  int accepted_ = 0;
};

}  // namespace rwsim
