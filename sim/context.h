// What every service of the virtual printer shares: the printer itself,
// the console output and the settings given on the command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "sim/event_loop.h"
#include "sim/network_state.h"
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

struct Context {
  Output out;
  Settings settings;
  // Every service waits here; main() runs it until a signal or "quit". It
  // outlives the printer, whose print thread may still post answers.
  EventLoop loop;
  PrinterCore core;
  NetworkState network;
};

}  // namespace rwsim
