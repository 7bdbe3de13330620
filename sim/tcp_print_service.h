// Print data over TCP (a printer's port 9100): every accepted connection
// becomes a stream session on the event loop.
#pragma once

#include <memory>
#include <map>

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
  void Accept();

  Context &ctx_;
  Endpoint at_;
  int listenFd_ = -1;
  // Open links; a session leaves as its link closes, and its descriptor
  // with it.
  std::map<StreamSession *, std::shared_ptr<StreamSession>> sessions_;
  int accepted_ = 0;
};

}  // namespace rwsim
