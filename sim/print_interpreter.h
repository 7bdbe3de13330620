// What the print mechanism recognises in the data it consumes: the
// process-ID request (answered once everything before it is printed) and
// the label position adjustment. Both are whole commands: the mechanism
// follows the stream with the command table and looks at a command only
// where one begins, never at picture or symbol data that happens to hold
// the same bytes. Everything else is print data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/command_framer.h"

namespace rwsim {

class PrintInterpreter {
 public:
  struct Event {
    enum Kind { ProcessId, LabelAdjustment } kind;
    uint8_t d[4] = {0, 0, 0, 0};  // process id bytes, or tb ta for the adjustment
  };
  // Reads `data` up to the end of the next command that is an event, or
  // to its end; `used` receives the bytes read.
  std::optional<Event> Next(const uint8_t *data, size_t n, size_t *used);

 private:
  void Look(uint8_t byte, bool atCommandStart);

  CommandFramer framer_{0x1D, 0x1F};  // GS and US begin the commands looked at
  uint8_t buf_[11] = {};
  int len_ = 0;  // bytes of a command that may still be one of the two
  std::optional<Event> found_;
};

// 37 22 d1 d2 d3 d4 00: the printer has printed everything before the
// request with these id bytes.
std::vector<uint8_t> ProcessIdAnswer(const uint8_t d[4]);

}  // namespace rwsim
