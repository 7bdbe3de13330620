// Host:port texts and the sockets the services listen on.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

namespace rwsim {

struct Endpoint {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
};

// "HOST:PORT", "PORT" or ":PORT" (host 127.0.0.1); nothing when malformed.
std::optional<Endpoint> ParseEndpoint(const std::string &text);

// A bound socket (SOCK_STREAM listening, or SOCK_DGRAM) and the address it
// actually got, so that port 0 resolves to the port the system picked.
struct BoundSocket {
  int fd = -1;
  Endpoint bound;
};
std::optional<BoundSocket> BindSocket(const Endpoint &at, int type, std::string *error);

std::string ToText(const Endpoint &e);
std::string PeerText(const sockaddr_in &peer);

}  // namespace rwsim
