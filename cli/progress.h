// Progress of a long transfer. On a terminal: one bar redrawn in place
// with bytes, rate and time left; elsewhere: a plain line every tenth.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rwcli {

class Progress {
 public:
  Progress(std::string label, uint64_t total, FILE *out, bool terminal);
  void Update(uint64_t done);
  // Ends the bar's line (a terminal) and says how it ended.
  void Finish(const std::string &outcome);

  // "12.3 KiB", "1.50 MiB".
  static std::string Bytes(double bytes);

 private:
  std::string Line(uint64_t done) const;

  std::string label_;
  uint64_t total_;
  FILE *out_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_{};
  int tenth_ = -1;
  uint64_t done_ = 0;
  bool started_ = false;
};

}  // namespace rwcli
