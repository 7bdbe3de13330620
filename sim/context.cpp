/*
 * Writes the simulator's console output, with every method holding one mutex so lines from
 * different threads stay whole.
 */
#include "sim/context.h"

namespace rwsim {

void Output::Line(const std::string &text) {
  std::lock_guard lock(mutex_);
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  // Flushing each line lets a reader of stdout see it at once, even through a pipe.
  std::fflush(stdout);
}

void Output::Error(const std::string &text) {
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "rollwise-vprinter: %s\n", text.c_str());
}

void Output::Hex(const char *direction, const std::string &tag, const uint8_t *data, size_t n) {
  if (!verbose || n == 0) return;
  static const char digits[] = "0123456789ABCDEF";
  std::lock_guard lock(mutex_);
  // Each 32-byte chunk gets its own line, so 70 bytes give lines of 32, 32 and 6.
  for (size_t at = 0; at < n; at += 32) {
    std::string line = std::string(direction) + " " + tag;
    for (size_t i = at; i < n && i < at + 32; ++i) {
      line += ' ';
      line += digits[data[i] >> 4];
      line += digits[data[i] & 15];
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
  }
}

}  // namespace rwsim
