// What the print mechanism recognises in the data it consumes: the
// process-ID request (answered once everything before it is printed) and
// the label position adjustment. Everything else is print data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rwsim {

class PrintInterpreter {
 public:
  struct Event {
    enum Kind { ProcessId, LabelAdjustment } kind;
    uint8_t d[4] = {0, 0, 0, 0};  // process id bytes, or tb ta for the adjustment
  };
  std::optional<Event> Feed(uint8_t byte);
  // The length of the run at `data` that cannot touch a command: plain
  // print data the mechanism may pass over in one go.
  size_t PlainRun(const uint8_t *data, size_t n) const;

 private:
  uint8_t buf_[11] = {};
  int len_ = 0;
};

// 37 22 d1 d2 d3 d4 00: the printer has printed everything before the
// request with these id bytes.
std::vector<uint8_t> ProcessIdAnswer(const uint8_t d[4]);

}  // namespace rwsim
