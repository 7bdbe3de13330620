/*
 * Turns printer status bits into a readiness flag and a list of words. Tables pair each mask with
 * its word and whether the condition stops printing. DescribeStatus walks the pushed error and
 * information words and then the real-time bytes, adding words in the order found. A word reported
 * by both sources, such as "paper out", appears only once.
 */
#include "cli/status_words.h"

#include <rollwise.h>

#include <algorithm>

namespace rwcli {
namespace {

struct Bit {
  uint64_t mask;
  const char *word;
  bool stops;  // the printer cannot print while it is set
};

// The reserved mask counts if any of its bits is set, because pushed bits are tested with a
// nonzero AND.
const Bit kErrorBits[] = {
    {ROLLWISE_ERROR_PAPER_JAM, "paper jam", true},
    {ROLLWISE_ERROR_CUTTER, "cutter error", true},
    {ROLLWISE_ERROR_PAPER_OUT, "paper out", true},
    {ROLLWISE_ERROR_COVER_OPEN, "cover open", true},
    {ROLLWISE_ERROR_HEAD_TOO_HOT, "head too hot", true},
    {ROLLWISE_ERROR_UNRECOVERABLE, "unrecoverable error", true},
    {ROLLWISE_ERROR_MARK_NOT_FOUND, "mark not found", true},
    {ROLLWISE_ERROR_VOLTAGE, "voltage error", true},
    {ROLLWISE_ERROR_RESERVED_MASK, "other error", true},
};
const Bit kInfoBits[] = {
    {ROLLWISE_INFO_OFFLINE, "off-line", true},
    {ROLLWISE_INFO_DATA_WAITING, "data waiting", false},
    {ROLLWISE_INFO_PAPER_NEAR_END, "paper near end", false},
    {ROLLWISE_INFO_DRAWER_PIN3_HIGH, "drawer pin 3 high", false},
    {ROLLWISE_INFO_FEED_BUTTON_PRESSED, "feed button pressed", false},
};
// DLE EOT n, bit, word.
struct RtBit {
  int n;
  unsigned mask;
  const char *word;
  bool stops;
};
// n picks which real-time byte ROLLWISE_RT_STATUS_BYTE extracts from rt before the mask is
// applied.
const RtBit kRtBits[] = {
    {1, ROLLWISE_RT1_DRAWER_PIN3_HIGH, "drawer pin 3 high", false},
    {1, ROLLWISE_RT1_OFFLINE, "off-line", true},
    {1, ROLLWISE_RT1_WAITING_FOR_RECOVERY, "waiting for recovery", true},
    {1, ROLLWISE_RT1_FEED_BUTTON_PRESSED, "feed button pressed", false},
    {2, ROLLWISE_RT2_COVER_OPEN, "cover open", true},
    {2, ROLLWISE_RT2_FEEDING_BY_BUTTON, "feeding by button", false},
    {2, ROLLWISE_RT2_PAPER_END_STOP, "paper out", true},
    {2, ROLLWISE_RT2_ERROR, "error", true},
    {3, ROLLWISE_RT3_RECOVERABLE_ERROR, "recoverable error", true},
    {3, ROLLWISE_RT3_CUTTER_ERROR, "cutter error", true},
    {3, ROLLWISE_RT3_UNRECOVERABLE_ERROR, "unrecoverable error", true},
    {3, ROLLWISE_RT3_AUTO_RECOVERABLE_ERROR, "auto-recoverable error", true},
    {4, ROLLWISE_RT4_PAPER_NEAR_END, "paper near end", false},
    {4, ROLLWISE_RT4_PAPER_OUT, "paper out", true},
};

}  // namespace

StatusReport DescribeStatus(bool pushed, uint64_t error, uint64_t info, bool realtime, unsigned rt) {
  StatusReport report;
  auto add = [&](const char *word, bool stops) {
    // ready is cleared even when the word is already listed, so a stopping condition is never lost
    // to deduplication.
    if (stops) report.ready = false;
    if (std::find(report.conditions.begin(), report.conditions.end(), word) == report.conditions.end())
      report.conditions.push_back(word);
  };
  if (pushed) {
    for (const Bit &b : kErrorBits)
      if (error & b.mask) add(b.word, b.stops);
    for (const Bit &b : kInfoBits)
      if (info & b.mask) add(b.word, b.stops);
  }
  if (realtime) {
    for (const RtBit &b : kRtBits)
      if ((ROLLWISE_RT_STATUS_BYTE(rt, b.n) & b.mask) == b.mask) add(b.word, b.stops);
  }
  return report;
}

std::string Join(const std::vector<std::string> &words) {
  std::string out;
  // Puts ", " between words; an empty list gives an empty string.
  for (const std::string &w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

}  // namespace rwcli
