// Runs the rollwise program as a user would and keeps what it said.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Declared here so the child's environment can be built from the test process's own variables.
extern char **environ;

namespace rwtest {

struct CliResult {
  // A signal death is folded into the code, so SIGINT (2) reads as 130 and the destructor's
  // SIGKILL (9) as 137.
  int exit = -1;  // exit code, or 128 + signal
  std::string out, err;
};

// Starts rollwise with `args`; `input` goes to its standard input.
class CliProcess {
 public:
  // If any pipe cannot be made, the constructor returns early with pid_ and both descriptors at
  // -1. Wait then returns at once with exit -1 and no output.
  explicit CliProcess(const std::vector<std::string> &args, const std::string &input = "",
                      const std::vector<std::string> &env = {}) {
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 actions still give the
    // child plain copies on descriptors 0, 1 and 2.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> all = {ROLLWISE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    // Any ROLLWISE_PRINTER inherited from the test run is dropped, so the only printer a command
    // sees comes from its arguments or from `env`, which is appended after.
    for (char **e = environ; *e; ++e)
      if (std::string(*e).rfind("ROLLWISE_PRINTER=", 0) != 0) environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char *> envp;
    for (std::string &e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A failed spawn leaves pid_ at -1, but the pipes are still closed and kept below. Wait then
    // sees end of file at once and reports exit -1.
    if (posix_spawn(&pid_, ROLLWISE_CLI, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // All input is written before any output is read. Closing in[1] right after gives the child
    // end of file, so a command reading standard input can finish.
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    out_ = out[0];
    err_ = err[0];
  }
  // A child still running when the object goes out of scope is killed and reaped, so no process
  // outlives the test.
  ~CliProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  CliProcess(const CliProcess &) = delete;
  CliProcess &operator=(const CliProcess &) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal) { ::kill(pid_, signal); }

  // Reads standard error until it holds `text` or `ms` pass.
  bool WaitForError(const std::string &text, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // result_.err accumulates across calls, so text that arrived before this call already counts;
    // each Pump also collects standard output.
    while (result_.err.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      Pump(20);
    }
    return true;
  }

  // Waits (at most 60 s) for the end and returns everything it said.
  CliResult Wait() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((out_ >= 0 || err_ >= 0) && std::chrono::steady_clock::now() < until) Pump(100);
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      result_.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
    }
    // pid_ is -1 after the first reap, so calling Wait again returns the same result without
    // waiting.
    return result_;
  }

 private:
  void Pump(int ms) {
    // A descriptor already closed is -1 here, and poll ignores entries with negative descriptors.
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (::poll(p, 2, ms) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is included so a writer that has gone is noticed: the read then returns 0 and that
      // side is closed and set to -1.
      if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
      int &fd = i == 0 ? out_ : err_;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result_.out : result_.err).append(buffer, size_t(n));
      } else {
        ::close(fd);
        fd = -1;
      }
    }
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  CliResult result_;
};

// One-shot form: start the command, feed it `input` and collect everything up to its exit.
inline CliResult RunCli(const std::vector<std::string> &args, const std::string &input = "",
                        const std::vector<std::string> &env = {}) {
  CliProcess process(args, input, env);
  return process.Wait();
}

// A file that cannot be opened yields an empty string, which the polling loops read as "not
// written yet".
inline std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Truncates any earlier content at `path`.
inline void WriteFile(const std::string &path, const std::string &data) {
  std::ofstream(path, std::ios::binary) << data;
}

}  // namespace rwtest
