// A network printer's discovery port: answers the discovery query of its
// kind with its MAC address and name, and on the EPSONQ port (usually
// 3289) with --config also the address and name requests for its MAC.
// Broadcast queries reach it only when it listens on 0.0.0.0, which
// belongs in a private network namespace (scripts/netns-run).
#pragma once

#include <string>
#include <vector>

#include "sim/context.h"
#include "sim/endpoint.h"
#include "sim/network_state.h"
#include "sim/service.h"

namespace rwsim {

class DiscoveryService : public Service {
 public:
  DiscoveryService(Context &ctx, Endpoint at, DiscoveryKind kind) : ctx_(ctx), at_(std::move(at)), kind_(kind) {}
  ~DiscoveryService() override { Stop(); }
  bool Start(std::string *error) override;
  void Stop() override;

 private:
  void OnDatagram();
  const char *Tag() const { return kind_ == DiscoveryKind::kEpson ? "discovery" : "str-discovery"; }

  Context &ctx_;
  Endpoint at_;
  DiscoveryKind kind_;
  int fd_ = -1;
  std::vector<uint8_t> datagram_ = std::vector<uint8_t>(65536);
};

}  // namespace rwsim
