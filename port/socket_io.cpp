#include "port/socket_io.h"

#include <optional>
#include <string>

#include "base/text_encoding.h"

namespace rw {
namespace {
// Wide address texts are narrowed the way wide port names are; a text that
// cannot be converted fails the operation rather than being guessed at.
bool Narrow(const uint16_t *wide, std::optional<std::string> *out) {
  if (wide == nullptr) return true;
  *out = ConvertWideText(wide, "UTF-8");
  return out->has_value();
}
const char *Text(const std::optional<std::string> &s) { return s ? s->c_str() : nullptr; }
}  // namespace

bool VqSocketIO::BindW(const uint16_t *address, int port) {
  std::optional<std::string> a;
  return Narrow(address, &a) && Bind(Text(a), port);
}

bool VqTcpClientIO::ConnectW(const uint16_t *local, const uint16_t *remote, int port, unsigned timeoutMs) {
  std::optional<std::string> l, r;
  return Narrow(local, &l) && Narrow(remote, &r) && Connect(Text(l), Text(r), port, timeoutMs);
}

bool VqUdpClientIO::OpenW(const uint16_t *local, int localPort, const uint16_t *remote, int remotePort) {
  std::optional<std::string> l, r;
  return Narrow(local, &l) && Narrow(remote, &r) && Open(Text(l), localPort, Text(r), remotePort);
}

bool VqUdpClientIO::OpenNoWorkerW(const uint16_t *local, int localPort, const uint16_t *remote, int remotePort) {
  std::optional<std::string> l, r;
  return Narrow(local, &l) && Narrow(remote, &r) && OpenNoWorker(Text(l), localPort, Text(r), remotePort);
}

}  // namespace rw
