// A printer waiting in monitor mode for its Wi-Fi credentials: decodes the
// Airkiss message from the lengths of the datagrams arriving on its port
// (usually 0.0.0.0:10000), prints it ("airkiss-decoded ssid=\"...\"
// password=\"...\""), and announces itself as a printer that joined the
// network does: datagrams carrying the sender's random byte, to the same
// port, broadcast when it listens on 0.0.0.0 (which belongs in a private
// network namespace, scripts/netns-run), else to the address it listens on.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "sim/airkiss_decoder.h"
#include "sim/context.h"
#include "sim/endpoint.h"
#include "sim/service.h"

namespace rwsim {

class AirkissService : public Service {
 public:
  AirkissService(Context &ctx, Endpoint at) : ctx_(ctx), at_(std::move(at)), announceTimer_(ctx.loop) {}
  ~AirkissService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  void OnDatagram();
  void Announce();

  Context &ctx_;
  Endpoint at_;
  int fd_ = -1;
  uint16_t port_ = 0;
  AirkissDecoder decoder_;
  // While it announces, the printer is on the network and hears no lengths.
  int announcementsLeft_ = 0;
  uint8_t random_ = 0;
  LoopTimer announceTimer_;
  std::mt19937 losses_{1};
  std::vector<uint8_t> datagram_ = std::vector<uint8_t>(2048);
};

}  // namespace rwsim
