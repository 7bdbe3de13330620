/*
 * Runs rollwise-vprinter as a child process that listens on a loopback TCP port, writes pictures
 * into a folder and reports on its standard output. The constructor finds the program, creates the
 * folder, spawns the child with its stdout on a pipe, and waits up to ten seconds for a "ready"
 * line, noting the port from a "tcp" line. ReadLine keeps partial reads in pending_ and returns
 * whole lines until a deadline. Finish asks the child to end and collects file names from its JSON
 * reports until the pipe closes; then Stop reaps the child.
 */
#include "cli/preview.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/failure.h"

extern char **environ;

namespace rwcli {
namespace fs = std::filesystem;

std::string FindVirtualPrinter() {
  std::error_code ec;
  // Looks beside the running executable, then in a sibling sim folder, before searching PATH.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path &candidate :
         {self.parent_path() / "rollwise-vprinter", self.parent_path().parent_path() / "sim" / "rollwise-vprinter"}) {
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  const char *path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "rollwise-vprinter";
    // Empty PATH entries are skipped rather than read as the current directory.
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

PreviewPrinter::PreviewPrinter(const std::string &folder) {
  const std::string binary = FindVirtualPrinter();
  if (binary.empty())
    throw Failure(kExitFailure, "preview needs rollwise-vprinter, found neither beside rollwise nor on PATH");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw Failure(kExitInput, "cannot make the preview folder " + folder + ": " + ec.message());

  int pipeFds[2];
  // Close-on-exec keeps both ends out of the child except the one duplicated onto its stdout. The
  // parent closes its write end after spawning, so the read end reaches end-of-file when the child
  // exits.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw Failure(kExitFailure, "cannot start the virtual printer: no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The printer stays in our process group, so that Ctrl-C on the
  // terminal ends it with us; it starts with SIGTERM at its default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const std::string out = fs::absolute(folder).string();
  // Port 0 lets the child choose a free port, which it then reports.
  std::vector<std::string> args = {binary, "--tcp", "127.0.0.1:0", "--out", out};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, binary.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  out_ = pipeFds[0];
  if (failed) {
    pid_ = -1;
    throw Failure(kExitFailure, "cannot start " + binary + ": " + std::strerror(failed));
  }
  std::string line;
  while (ReadLine(&line, 10000)) {
    if (line.rfind("tcp ", 0) == 0) port_ = std::atoi(line.c_str() + line.rfind(':') + 1);
    if (line == "ready") break;
  }
  if (line != "ready" || port_ <= 0) {
    Stop();
    throw Failure(kExitFailure, "the virtual printer " + binary + " did not start");
  }
}

PreviewPrinter::~PreviewPrinter() { Stop(); }

bool PreviewPrinter::ReadLine(std::string *line, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      *line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    // A poll timeout or interruption loops back to recheck the deadline.
    if (::poll(&p, 1, int(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    pending_.append(buffer, size_t(n));
  }
}

std::vector<std::string> PreviewPrinter::Finish() {
  // Sends SIGTERM first, then reads until end-of-file or ten seconds to gather the reports the
  // child writes while ending.
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  std::vector<std::string> pictures;
  std::string line;
  while (ReadLine(&line, 10000)) {
    // Parsed without exceptions, so lines that are not objects with a string "file" are skipped.
    const nlohmann::json job = nlohmann::json::parse(line, nullptr, false);
    if (job.is_object() && job.contains("file") && job["file"].is_string()) pictures.push_back(job["file"]);
  }
  Stop();
  return pictures;
}

void PreviewPrinter::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Retries on EINTR until the child is reaped. Stop can be called again, since pid_ and out_
    // are reset.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

}  // namespace rwcli
