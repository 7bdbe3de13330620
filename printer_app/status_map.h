// What the printer's pushed status words mean to IPP: printer-state-reasons,
// the paper supply level and a sentence for job messages.
#pragma once

#include <pappl/pappl.h>

#include <cstdint>
#include <string>

namespace printer_app {

struct PrinterCondition {
  pappl_preason_t reasons = PAPPL_PREASON_NONE;
  int paper_level = 100;      // printer-supply level: 100 loaded, 10 near its end, 0 out
  bool paper_loaded = true;   // whether the roll counts as media-ready
  bool stops_printing = false;  // an error or off-line: the printer prints nothing now
};

// From the error and information words (ROLLWISE_ERROR_*, ROLLWISE_INFO_*);
// `link_alive` false (no printer reachable, or silent) reads as off-line.
PrinterCondition ConditionFromStatus(uint64_t error, uint64_t info, bool link_alive);

// "paper out, cover open" for the job's message; empty when all is well.
std::string DescribeStatus(uint64_t error, uint64_t info);

}  // namespace printer_app
