/*
 * Parses host:port text, formats endpoints and peers as text, and creates the sockets the services
 * bind. Everything is IPv4. BindSocket reports the port that was actually bound, so a request for
 * port 0 comes back with the port the system chose, while the host is copied from the request.
 */
#include "sim/endpoint.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rwsim {

std::optional<Endpoint> ParseEndpoint(const std::string &text) {
  Endpoint e;
  std::string portText = text;
  // The last colon splits host from port. With no colon the whole text is the port, and with
  // ":8080" the default host is kept.
  auto colon = text.rfind(':');
  if (colon != std::string::npos) {
    if (colon > 0) e.host = text.substr(0, colon);
    portText = text.substr(colon + 1);
  }
  // At most five digits, so stoul cannot throw. "99999" passes this check and is refused by the
  // range check below.
  if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  unsigned long port = std::stoul(portText);
  if (port > 65535) return std::nullopt;
  in_addr probe{};
  // The host must be a dotted IPv4 literal; a name such as "localhost" is refused.
  if (inet_pton(AF_INET, e.host.c_str(), &probe) != 1) return std::nullopt;
  e.port = static_cast<uint16_t>(port);
  return e;
}

std::string ToText(const Endpoint &e) { return e.host + ":" + std::to_string(e.port); }

std::string PeerText(const sockaddr_in &peer) {
  // Keeps "?" if inet_ntop fails.
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

std::optional<BoundSocket> BindSocket(const Endpoint &at, int type, std::string *error) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return std::nullopt;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(at.port);
  inet_pton(AF_INET, at.host.c_str(), &addr.sin_addr);
  // A full listen queue drops a host's connection attempt and the host
  // tries again only a second later; hosts that connect in bursts (tests
  // in parallel) must not wait on that.
  if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      (type == SOCK_STREAM && ::listen(fd, SOMAXCONN) != 0)) {
    *error = "bind " + ToText(at) + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  BoundSocket b;
  b.fd = fd;
  b.bound.host = at.host;
  b.bound.port = ntohs(addr.sin_port);
  return b;
}

}  // namespace rwsim
