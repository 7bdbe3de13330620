#include "sim/tcp_print_service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rwsim {
namespace {
void Signal(int eventFd) {
  uint64_t one = 1;
  ssize_t ignored = ::write(eventFd, &one, sizeof one);
  (void)ignored;
}
}  // namespace

bool TcpPrintService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_STREAM, error);
  if (!bound) return false;
  listenFd_ = bound->fd;
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ended_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ctx_.out.Line("tcp " + ToText(bound->bound));
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void TcpPrintService::AcceptLoop() {
  for (;;) {
    pollfd fds[3] = {{listenFd_, POLLIN, 0}, {wake_, POLLIN, 0}, {ended_, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    if (fds[2].revents & POLLIN) {
      // Sessions that ended are released now, not when the next host
      // connects: a printer nobody talks to any more holds nothing.
      uint64_t count;
      ssize_t ignored = ::read(ended_, &count, sizeof count);
      (void)ignored;
      JoinFinished();
    }
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Answers are a few bytes each; never hold them back for coalescing.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    StreamSession::Config config;
    config.tag = "tcp#" + std::to_string(++accepted_) + " " + PeerText(peer);
    auto session = std::make_shared<StreamSession>(ctx_, fd, config);
    ctx_.core.AddLink(session);
    JoinFinished();
    std::lock_guard lock(sessionsMutex_);
    sessions_.push_back(Running{session, std::thread([this, session] {
                                  session->Run();
                                  Signal(ended_);
                                })});
  }
}

void TcpPrintService::JoinFinished() {
  std::lock_guard lock(sessionsMutex_);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->session->Finished()) {
      it->thread.join();
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

void TcpPrintService::Stop() {
  if (acceptor_.joinable()) {
    Signal(wake_);
    acceptor_.join();
  }
  std::vector<Running> running;
  {
    std::lock_guard lock(sessionsMutex_);
    running.swap(sessions_);
  }
  for (auto &r : running) r.session->Stop();
  for (auto &r : running) r.thread.join();
  for (int fd : {listenFd_, wake_, ended_})
    if (fd >= 0) ::close(fd);
  listenFd_ = wake_ = ended_ = -1;
}

}  // namespace rwsim
