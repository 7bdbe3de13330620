// Starts rollwise-vprinter as a child process on free loopback ports and
// talks to its control port. Used by the test suites and the benchmarks.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifndef ROLLWISE_BINARY_DIR
#error "ROLLWISE_BINARY_DIR must name the build folder"
#endif

namespace rwtest {

inline std::string VPrinterBinary() { return std::string(ROLLWISE_BINARY_DIR) + "/sim/rollwise-vprinter"; }

class VPrinterProcess {
 public:
  // Adds "--tcp 127.0.0.1:0 --control 127.0.0.1:0" unless `bare`, then
  // waits (at most 10 s) for the "ready" line.
  explicit VPrinterProcess(std::vector<std::string> args = {}, bool bare = false) {
    if (!bare) {
      for (const char *a : {"--tcp", "127.0.0.1:0", "--control", "127.0.0.1:0"}) args.emplace_back(a);
    }
    if (std::getenv("ROLLWISE_VPRINTER_VERBOSE")) args.emplace_back("--verbose");
    Spawn(args);
  }
  ~VPrinterProcess() { Stop(); }
  VPrinterProcess(const VPrinterProcess &) = delete;
  VPrinterProcess &operator=(const VPrinterProcess &) = delete;

  bool Ready() const { return ready_; }
  pid_t Pid() const { return pid_; }
  // The port of a service line ("tcp 127.0.0.1:40123"), or 0.
  int Port(const std::string &service) const {
    auto it = ports_.find(service);
    return it == ports_.end() ? 0 : it->second;
  }
  int TcpPort() const { return Port("tcp"); }
  const std::vector<std::string> &Lines() const { return lines_; }

  // Sends one control command and returns its answer line ("ok ...").
  std::string Control(const std::string &command) {
    if (control_ < 0) control_ = ConnectLoopback(Port("control"));
    if (control_ < 0) return "error no control connection";
    std::string line = command + "\n";
    if (::send(control_, line.data(), line.size(), MSG_NOSIGNAL) < 0) return "error send";
    std::string answer;
    char c;
    while (ReadByte(control_, &c, 15000) && c != '\n') answer += c;
    return answer;
  }

  // Polls "status" until its answer contains `text` (as "received=1033");
  // the control port can overtake bytes still on their way to the printer.
  bool WaitForStatus(const std::string &text, unsigned ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Control("status").find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      ::usleep(2000);
    }
    return true;
  }

  // Reads further stdout lines (render output) for up to `ms`.
  std::vector<std::string> MoreLines(unsigned ms) {
    std::vector<std::string> got;
    std::string line;
    char c;
    while (ReadByte(out_, &c, ms)) {
      if (c != '\n') {
        line += c;
        continue;
      }
      got.push_back(line);
      line.clear();
    }
    return got;
  }

  // Ends the process (SIGTERM) and returns its exit status, or -1.
  int Stop() {
    if (control_ >= 0) ::close(control_);
    control_ = -1;
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

 private:
  static bool ReadByte(int fd, char *c, unsigned ms) {
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&p, 1, static_cast<int>(ms)) <= 0) return false;
    return ::read(fd, c, 1) == 1;
  }

  void Spawn(const std::vector<std::string> &args) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    std::string binary = VPrinterBinary();
    std::vector<char *> argv;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto &a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The printer must not outlive a test that crashes.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(pipeFds[1], 1);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (pid_ < 0) return;
    std::string line;
    char c;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && ReadByte(out_, &c, 10000)) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines_.push_back(line);
      if (line == "ready") {
        ready_ = true;
        return;
      }
      auto space = line.find(' '), colon = line.rfind(':');
      if (space != std::string::npos && colon != std::string::npos && colon > space)
        ports_[line.substr(0, space)] = std::atoi(line.c_str() + colon + 1);
      line.clear();
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int control_ = -1;
  bool ready_ = false;
  std::map<std::string, int> ports_;
  std::vector<std::string> lines_;
};

}  // namespace rwtest
