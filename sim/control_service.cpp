#include "sim/control_service.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace rwsim {
namespace {

constexpr size_t kMaxLine = 256;

bool ParseSwitch(const std::string &word, bool *on) {
  if (word == "on" || word == "1") return *on = true, true;
  if (word == "off" || word == "0") return *on = false, true;
  return false;
}

bool ParseNumber(const std::string &word, unsigned long *value) {
  if (word.empty()) return false;
  try {
    size_t used = 0;
    *value = std::stoul(word, &used, 0);
    return used == word.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string ControlService::Execute(Context &ctx, const std::string &line) {
  std::istringstream in(line);
  std::string command, arg;
  in >> command >> arg;
  PrinterCore &core = ctx.core;
  bool on = false;
  unsigned long n = 0;
  if (command == "offline" && ParseSwitch(arg, &on)) {
    core.SetOffline(on);
  } else if (command == "silent" && ParseSwitch(arg, &on)) {
    core.SetSilent(on);
  } else if (command == "error" && ParseNumber(arg, &n) && n <= 0xFFFFFFul) {
    core.SetError(static_cast<uint32_t>(n));
  } else if (command == "hangup" && arg.empty()) {
    core.HangUpAll();
  } else if (command == "reset" && arg.empty()) {
    core.ResetAll();
  } else if (command == "clear" && arg.empty()) {
    core.ClearBuffer();
  } else if (command == "status" && arg.empty()) {
    char text[200];
    std::snprintf(text, sizeof text, "ok offline=%d error=0x%X silent=%d received=%u printed=%u buffered=%zu",
                  core.Offline() ? 1 : 0, core.Error(), core.Silent() ? 1 : 0, core.ReceivedCount(),
                  core.PrintedCount(), core.Buffered());
    return text;
  } else if (command == "wait-printed" && ParseNumber(arg, &n)) {
    if (!core.WaitPrinted(static_cast<unsigned>(n > 600000 ? 600000 : n))) return "error still printing";
  } else if (command == "quit" && arg.empty()) {
    ctx.exit.Request();
  } else {
    return "error unknown command: " + line.substr(0, 64);
  }
  return "ok";
}

bool ControlService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_STREAM, error);
  if (!bound) return false;
  listenFd_ = bound->fd;
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ctx_.out.Line("control " + ToText(bound->bound));
  thread_ = std::thread([this] { Loop(); });
  return true;
}

bool ControlService::Woken() {
  pollfd p{wake_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

void ControlService::Loop() {
  while (!Woken()) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      Serve(fd);
      ::close(fd);
    }
  }
}

// One client at a time: commands are rare and short.
void ControlService::Serve(int fd) {
  std::string pending;
  char buffer[512];
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0) continue;
    if (fds[1].revents & POLLIN) return;
    ssize_t k = ::recv(fd, buffer, sizeof buffer, 0);
    if (k <= 0) return;
    pending.append(buffer, static_cast<size_t>(k));
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::string answer = Execute(ctx_, line) + "\n";
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
    }
    if (pending.size() > kMaxLine) return;  // not a control client
  }
}

void ControlService::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    ssize_t ignored = ::write(wake_, &one, sizeof one);
    (void)ignored;
    thread_.join();
  }
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wake_ >= 0) ::close(wake_);
  listenFd_ = wake_ = -1;
}

}  // namespace rwsim
