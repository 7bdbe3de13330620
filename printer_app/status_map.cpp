#include "printer_app/status_map.h"

#include <rollwise.h>

#include <utility>

namespace printer_app {
namespace {

struct ErrorBit {
  uint64_t bit;
  pappl_preason_t reason;
  const char *text;
};

// IPP has no keyword for the cutter, the head's heat, the supply voltage, a
// missing label gap or an internal fault: they report as 'other', and the
// job's message names them.
constexpr ErrorBit kErrorBits[] = {
    {ROLLWISE_ERROR_PAPER_OUT, PAPPL_PREASON_MEDIA_EMPTY | PAPPL_PREASON_MEDIA_NEEDED, "paper out"},
    {ROLLWISE_ERROR_COVER_OPEN, PAPPL_PREASON_COVER_OPEN, "cover open"},
    {ROLLWISE_ERROR_PAPER_JAM, PAPPL_PREASON_MEDIA_JAM, "paper jam"},
    {ROLLWISE_ERROR_CUTTER, PAPPL_PREASON_OTHER, "cutter error"},
    {ROLLWISE_ERROR_HEAD_TOO_HOT, PAPPL_PREASON_OTHER, "print head too hot"},
    {ROLLWISE_ERROR_UNRECOVERABLE, PAPPL_PREASON_OTHER, "internal printer fault"},
    {ROLLWISE_ERROR_MARK_NOT_FOUND, PAPPL_PREASON_OTHER, "label gap not found"},
    {ROLLWISE_ERROR_VOLTAGE, PAPPL_PREASON_OTHER, "supply voltage out of range"},
    {ROLLWISE_ERROR_RESERVED_MASK, PAPPL_PREASON_OTHER, "printer error"},
};

}  // namespace

PrinterCondition ConditionFromStatus(uint64_t error, uint64_t info, bool link_alive) {
  PrinterCondition condition;
  if (!link_alive) {
    condition.reasons = PAPPL_PREASON_OFFLINE;
    condition.paper_level = -1;
    condition.stops_printing = true;
    return condition;
  }
  error &= ROLLWISE_ERROR_STATUS_MASK;
  for (const ErrorBit &e : kErrorBits)
    if (error & e.bit) condition.reasons |= e.reason;
  if (info & ROLLWISE_INFO_PAPER_NEAR_END) {
    condition.reasons |= PAPPL_PREASON_MEDIA_LOW;
    condition.paper_level = 10;
  }
  if (error & ROLLWISE_ERROR_PAPER_OUT) {
    condition.paper_level = 0;
    condition.paper_loaded = false;
  }
  // Every error sets the off-line bit too; 'offline' alone means the printer
  // itself was switched off-line.
  if ((info & ROLLWISE_INFO_OFFLINE) && error == 0) condition.reasons |= PAPPL_PREASON_OFFLINE;
  condition.stops_printing = error != 0 || (info & ROLLWISE_INFO_OFFLINE);
  return condition;
}

std::string DescribeStatus(uint64_t error, uint64_t info) {
  std::string text;
  auto add = [&text](const char *part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  error &= ROLLWISE_ERROR_STATUS_MASK;
  for (const ErrorBit &e : kErrorBits)
    if (error & e.bit) add(e.text);
  if ((info & ROLLWISE_INFO_OFFLINE) && error == 0) add("off-line");
  return text;
}

}  // namespace printer_app
