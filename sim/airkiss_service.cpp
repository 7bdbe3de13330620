#include "sim/airkiss_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "sim/network_state.h"

namespace rwsim {
namespace {

// Twice what a sender needs to hear, a datagram every 5 ms.
constexpr int kAnnouncements = 40;
constexpr auto kAnnouncePause = std::chrono::milliseconds(5);

}  // namespace

bool AirkissService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_DGRAM, error);
  if (!bound) return false;
  fd_ = bound->fd;
  port_ = bound->bound.port;
  int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  ctx_.out.Line("airkiss " + ToText(bound->bound));
  ctx_.loop.Watch(fd_, EPOLLIN, [this](uint32_t) { OnDatagram(); });
  return true;
}

void AirkissService::OnDatagram() {
  // Only the length matters; MSG_TRUNC gives it whole however long.
  const ssize_t n = ::recv(fd_, datagram_.data(), datagram_.size(), MSG_DONTWAIT | MSG_TRUNC);
  if (n <= 0 || announcementsLeft_ > 0) return;
  if (std::bernoulli_distribution(ctx_.network.airkissDropShare)(losses_)) return;
  const auto message = decoder_.Feed(static_cast<unsigned>(n));
  if (!message) return;
  ctx_.out.Line("airkiss-decoded ssid=" + Quoted(message->ssid) + " password=" + Quoted(message->password));
  decoder_.Reset();
  random_ = message->random;
  announcementsLeft_ = kAnnouncements;
  Announce();
}

void AirkissService::Announce() {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port_);
  // Only a printer listening on every address (in a private network)
  // broadcasts; one bound to a single address announces to that address.
  to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  if (at_.host != "0.0.0.0") ::inet_pton(AF_INET, at_.host.c_str(), &to.sin_addr);
  ::sendto(fd_, &random_, 1, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
  if (--announcementsLeft_ > 0) announceTimer_.After(kAnnouncePause, [this] { Announce(); });
}

void AirkissService::Stop() {
  announceTimer_.Cancel();
  if (fd_ >= 0) {
    ctx_.loop.Forget(fd_);
    ::close(fd_);
  }
  fd_ = -1;
}

}  // namespace rwsim
