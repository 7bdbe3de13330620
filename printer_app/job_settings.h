// What a job asks of the printer, read from its IPP options: how grey
// becomes dots, how rasters are packed, where to cut, which drawer to open,
// and the size of the printable area.
#pragma once

#include "printer_app/drivers.h"

#include <pappl/pappl.h>

#include <string>

namespace printer_app {

// Cut levels, from the finest: a cut after each page, after each copy of the
// document, once at the end of the job, or never.
enum class CutAfter { Page = 0, Copy = 1, Job = 2, Never = 3 };

// The longest receipt page printed: 4 m of paper (the roll media's maximum).
inline constexpr int kMaxReceiptDots = 4000 * kDpi * 10 / 254;

struct JobSettings {
  int binarization = 0;  // ROLLWISE_BINARIZE_*
  int compression = 0;   // ROLLWISE_COMPRESSION_*
  CutAfter cut = CutAfter::Page;
  int drawer = -1;       // ROLLWISE_DRAWER_PIN_*, or -1 for none
  bool label = false;
  int width = 576;       // printable width in dots
  int label_height = 0;  // label length in dots (labels only)
  int copies = 1;
  pappl_scaling_t scaling = PAPPL_SCALING_AUTO;
};

// PAPPL's print options of a job (for a document of `pages` pages), freed
// with this object.
class JobOptions {
 public:
  JobOptions(pappl_job_t *job, unsigned pages) : options_(papplJobCreatePrintOptions(job, pages, false)) {}
  ~JobOptions() { papplJobDeletePrintOptions(options_); }
  JobOptions(const JobOptions &) = delete;
  JobOptions &operator=(const JobOptions &) = delete;
  const pappl_pr_options_t &operator*() const { return *options_; }

 private:
  pappl_pr_options_t *options_;
};

JobSettings ReadJobSettings(const PrinterModel &model, const pappl_pr_options_t &options);

// Dots for a length in hundredths of millimetres.
int DotsFromHundredthsMm(int hundredths);

}  // namespace printer_app
