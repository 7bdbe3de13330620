// What every service of the virtual printer shares: the printer itself,
// the console output and the settings given on the command line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "sim/printer_core.h"

namespace rwsim {

// Standard output carries only machine-readable lines (endpoints, "ready",
// render results); diagnostics and the --verbose hex log go to standard
// error, so a test can parse stdout without filtering.
class Output {
 public:
  void Line(const std::string &text);
  void Error(const std::string &text);
  // "rx <tag> <hex>" lines of at most 32 bytes, when verbose.
  void Hex(const char *direction, const std::string &tag, const uint8_t *data, size_t n);
  bool verbose = false;

 private:
  std::mutex mutex_;
};

struct Settings {
  unsigned pushIntervalMs = 1000;  // periodic status packets in push mode
};

// Set by a signal or the control port's "quit"; main() waits on it.
class ExitLatch {
 public:
  void Request();
  // True once requested; waits at most `ms` for it.
  bool WaitFor(unsigned ms);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
};

struct Context {
  Output out;
  Settings settings;
  PrinterCore core;
  ExitLatch exit;
};

}  // namespace rwsim
