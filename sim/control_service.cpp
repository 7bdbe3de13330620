/*
 * Runs the line-based control port. A listening TCP socket on the event loop accepts clients, each
 * client's received bytes collect in its pending buffer, and each complete line is answered in
 * order. Execute maps a command word and one argument onto the printer core, the network state or
 * the loop, and returns the answer text. Reply sends that answer and closes the client when the
 * send fails or is short. A wait-printed sets the client's waiting flag and polls the core on the
 * client's timer, so later lines stay queued until it has answered.
 */
#include "sim/control_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "sim/printer_status.h"

namespace rwsim {
namespace {

constexpr size_t kMaxLine = 256;
constexpr size_t kMaxPending = 16 * kMaxLine;  // lines queued behind a wait-printed
constexpr auto kPrintedPoll = std::chrono::milliseconds(2);

// Accepts only "on"/"1" and "off"/"0"; any other word, including an empty one, returns false and
// leaves *on unchanged.
bool ParseSwitch(const std::string &word, bool *on) {
  if (word == "on" || word == "1") return *on = true, true;
  if (word == "off" || word == "0") return *on = false, true;
  return false;
}

// Base 0 lets stoul take decimal, 0x hex or leading-0 octal. A word such as "12x" fails because
// not every character was used, and text that stoul rejects throws and returns false.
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

// Only the first two words are read. Commands without an argument require an empty one, so "status
// now" is answered as an unknown command.
std::string ControlService::Execute(Context &ctx, const std::string &line) {
  std::istringstream in(line);
  std::string command, arg;
  in >> command >> arg;
  PrinterCore &core = ctx.core;
  bool on = false;
  unsigned long n = 0;
  if (const NamedState *state = FindState(command); state && ParseSwitch(arg, &on)) {
    core.SetState(*state, on);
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
    // snprintf truncates the line to the 200-byte buffer rather than overrunning it.
    std::snprintf(text, sizeof text, "ok offline=%d error=0x%X silent=%d received=%u printed=%u buffered=%zu",
                  core.Offline() ? 1 : 0, core.Error(), core.Silent() ? 1 : 0, core.ReceivedCount(),
                  core.PrintedCount(), core.Buffered());
    const std::string states = StateNames(core.Error(), core.Conditions());
    return states.empty() ? text : text + (" states=" + states);
  } else if (command == "network" && arg.empty()) {
    return "ok " + ctx.network.Describe();
  } else if (command == "quit" && arg.empty()) {
    ctx.loop.Quit();
  } else {
    // Echoes at most the first 64 characters of the line.
    return "error unknown command: " + line.substr(0, 64);
  }
  return "ok";
}


bool ControlService::Start(std::string *error) {
  auto bound = BindSocket(at_, SOCK_STREAM, error);
  if (!bound) return false;
  listenFd_ = bound->fd;
  ctx_.out.Line("control " + ToText(bound->bound));
  ctx_.loop.Watch(listenFd_, EPOLLIN, [this](uint32_t) { Accept(); });
  return true;
}

void ControlService::Accept() {
  // The descriptor is non-blocking so that recv in OnReadable returns EAGAIN instead of blocking.
  // A failed accept is dropped, and the next EPOLLIN tries again.
  int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  // The Client lives on the heap in clients_, so the reference that the handler captures stays
  // valid until Close erases it.
  auto client = std::make_unique<Client>(ctx_.loop, fd);
  Client &c = *client;
  clients_[fd] = std::move(client);
  ctx_.loop.Watch(fd, EPOLLIN, [this, &c](uint32_t) { OnReadable(c); });
}

void ControlService::OnReadable(Client &client) {
  char buffer[512];
  ssize_t k = ::recv(client.fd, buffer, sizeof buffer, 0);
  // EAGAIN and EINTR keep the client; zero bytes (the peer closed) or any other error closes it.
  if (k < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (k <= 0) return Close(client.fd);
  client.pending.append(buffer, static_cast<size_t>(k));
  // Commands are short: a client that sends more is not a control client.
  if (client.pending.size() > kMaxPending) return Close(client.fd);
  Answer(client);
}

void ControlService::Answer(Client &client) {
  if (client.waiting) return;
  size_t eol;
  while ((eol = client.pending.find('\n')) != std::string::npos) {
    std::string line = client.pending.substr(0, eol);
    client.pending.erase(0, eol + 1);
    // A trailing CR is dropped, so CRLF clients work, and blank lines get no answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string command, arg;
    unsigned long ms = 0;
    in >> command >> arg;
    // A wait-printed whose argument is not a number goes to Execute, which answers it as an
    // unknown command.
    if (command == "wait-printed" && ParseNumber(arg, &ms)) {
      client.waiting = true;
      // The wait is capped at 600000 ms. With "wait-printed 0", the first poll already has no time
      // left, so it answers at once.
      client.waitUntil = EventLoop::Clock::now() + std::chrono::milliseconds(std::min(ms, 600000ul));
      return AwaitPrinted(client);  // goes on with the lines after it
    } else if (!Reply(client, Execute(ctx_, line))) {
      return;
    }
  }
  // Reached only when no wait is holding the client: a leftover partial line longer than 256 bytes
  // closes it.
  if (client.pending.size() > kMaxLine) Close(client.fd);
}

// The print thread keeps no list of waiters; the answer looks again every
// few milliseconds, as a host polling the printer would.
void ControlService::AwaitPrinted(Client &client) {
  const bool printed = ctx_.core.WaitPrinted(0);
  if (!printed && EventLoop::Clock::now() < client.waitUntil) {
    // Polls again every 2 ms. The timer belongs to the Client, so its destructor cancels the poll
    // when Close erases the client.
    client.waitTimer.After(kPrintedPoll, [this, &client] { AwaitPrinted(client); });
    return;
  }
  client.waiting = false;
  // Once the answer is sent, Answer goes on with the lines that arrived during the wait.
  if (Reply(client, printed ? "ok" : "error still printing")) Answer(client);
}

bool ControlService::Reply(Client &client, const std::string &answer) {
  const std::string line = answer + "\n";
  // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE. A partial send counts as a
  // failure, because nothing sends the rest.
  if (::send(client.fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) return true;
  Close(client.fd);
  return false;
}

void ControlService::Close(int fd) {
  auto found = clients_.find(fd);
  if (found == clients_.end()) return;
  ctx_.loop.Forget(fd);
  ::close(fd);
  clients_.erase(found);
}

void ControlService::Stop() {
  while (!clients_.empty()) Close(clients_.begin()->first);
  if (listenFd_ >= 0) {
    ctx_.loop.Forget(listenFd_);
    ::close(listenFd_);
  }
  listenFd_ = -1;
}

}  // namespace rwsim
