#include "sim/print_interpreter.h"

#include <utility>

namespace rwsim {
namespace {
// GS ( H 06 00 30 30 d1 d2 d3 d4
constexpr uint8_t kProcessId[] = {0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30};
// US ( L 04 00 53 tb ta c
constexpr uint8_t kLabelAdjust[] = {0x1F, 0x28, 0x4C, 0x04, 0x00, 0x53};
constexpr int kProcessIdLength = 11;
constexpr int kLabelAdjustLength = 9;

bool Prefix(const uint8_t *buf, int len, const uint8_t *pattern, int patternLength) {
  for (int i = 0; i < len && i < patternLength; ++i)
    if (buf[i] != pattern[i]) return false;
  return true;
}
}  // namespace

void PrintInterpreter::Look(uint8_t byte, bool atCommandStart) {
  if (atCommandStart) len_ = 0;
  else if (len_ == 0) return;
  buf_[len_++] = byte;
  const bool pid = Prefix(buf_, len_, kProcessId, sizeof kProcessId);
  const bool adjust = Prefix(buf_, len_, kLabelAdjust, sizeof kLabelAdjust);
  if (pid && len_ == kProcessIdLength) {
    len_ = 0;
    found_ = Event{Event::ProcessId, {buf_[7], buf_[8], buf_[9], buf_[10]}};
  } else if (adjust && len_ == kLabelAdjustLength) {
    len_ = 0;
    // The check byte guards the two values; a damaged command is print data.
    if ((0x53 ^ buf_[6] ^ buf_[7]) == buf_[8]) found_ = Event{Event::LabelAdjustment, {buf_[6], buf_[7], 0, 0}};
  } else if (!pid && !adjust) {
    len_ = 0;
  }
}

std::optional<PrintInterpreter::Event> PrintInterpreter::Next(const uint8_t *data, size_t n, size_t *used) {
  const CommandFramer::Visit look = [this](uint8_t byte, bool atStart) { Look(byte, atStart); };
  size_t i = 0;
  while (i < n) {
    // Bytes that cannot begin or continue one of the two commands pass in runs.
    if (len_ == 0 && (i += framer_.PassOver(data + i, n - i)) == n) break;
    framer_.Take(data + i++, 1, look);
    if (found_) {
      *used = i;
      return std::exchange(found_, std::nullopt);
    }
  }
  *used = n;
  return std::nullopt;
}

std::vector<uint8_t> ProcessIdAnswer(const uint8_t d[4]) { return {0x37, 0x22, d[0], d[1], d[2], d[3], 0x00}; }

}  // namespace rwsim
