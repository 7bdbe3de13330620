#include "sim/tcp_print_service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rwsim {

bool TcpPrintService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_STREAM, error);
  if (!bound) return false;
  listenFd_ = bound->fd;
  ctx_.out.Line("tcp " + ToText(bound->bound));
  ctx_.loop.Watch(listenFd_, EPOLLIN, [this](uint32_t) { Accept(); });
  return true;
}

void TcpPrintService::Accept() {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
  if (fd < 0) return;
  // Answers are a few bytes each; never hold them back for coalescing.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  StreamSession::Config config;
  config.tag = "tcp#" + std::to_string(++accepted_) + " " + PeerText(peer);
  // The session calls back on the loop's thread as its link closes.
  auto session = std::make_shared<StreamSession>(ctx_, fd, config, [this](StreamSession *ended) {
    sessions_.erase(ended);
  });
  sessions_.emplace(session.get(), session);
  ctx_.core.AddLink(session);
  session->Start();
}

void TcpPrintService::Stop() {
  auto open = std::move(sessions_);
  sessions_.clear();
  for (const auto &[key, session] : open) session->Stop();
  if (listenFd_ >= 0) {
    ctx_.loop.Forget(listenFd_);
    ::close(listenFd_);
  }
  listenFd_ = -1;
}

}  // namespace rwsim
