/*
 * Turns a printer model and a job's IPP options into JobSettings: grey-to-dot method, compression,
 * cut level, drawer and, for label models, a size taken from the media.
 */
#include "printer_app/job_settings.h"

#include <rollwise.h>

#include <algorithm>
#include <cstring>

namespace printer_app {
namespace {

const char *Vendor(const pappl_pr_options_t &options, const char *name) {
  return cupsGetOption(name, options.num_vendor, options.vendor);
}

// Null-safe, so an option the job never set matches no keyword.
bool Is(const char *value, const char *keyword) { return value && std::strcmp(value, keyword) == 0; }

}  // namespace

// 2540 hundredths of a millimetre make one inch; adding half of that rounds to the nearest dot
// rather than down.
int DotsFromHundredthsMm(int hundredths) { return (hundredths * kDpi + 1270) / 2540; }

JobSettings ReadJobSettings(const PrinterModel &model, const pappl_pr_options_t &options) {
  JobSettings s;
  s.label = model.label;
  s.width = model.print_dots;
  // Draft thresholds, normal dithers, high diffuses the error: the faster
  // the method, the plainer the shades. Bi-level asks for plain black and white.
  if (options.print_color_mode == PAPPL_COLOR_MODE_BI_LEVEL || options.print_quality == IPP_QUALITY_DRAFT)
    s.binarization = ROLLWISE_BINARIZE_MEAN_THRESHOLD;
  else if (options.print_quality == IPP_QUALITY_HIGH)
    s.binarization = ROLLWISE_BINARIZE_ERROR_DIFFUSION;
  else
    s.binarization = ROLLWISE_BINARIZE_ORDERED_DITHER;

  const char *compression = Vendor(options, "raster-compression");
  // Run-length is chosen only for receipt models; a label asking for it, or any unknown value,
  // gets no compression.
  if (Is(compression, "jbig"))
    s.compression = ROLLWISE_COMPRESSION_JBIG;
  else if (Is(compression, "run-length") && !model.label)
    s.compression = ROLLWISE_COMPRESSION_RUN_LENGTH;
  else
    s.compression = ROLLWISE_COMPRESSION_NONE;

  const char *cut = Vendor(options, "cut-after");
  // Any unknown value, or a missing option on a receipt model, cuts after each page; only label
  // models default to never cutting.
  if (Is(cut, "copy"))
    s.cut = CutAfter::Copy;
  else if (Is(cut, "job"))
    s.cut = CutAfter::Job;
  else if (Is(cut, "none") || (!cut && model.label))
    s.cut = CutAfter::Never;
  else
    s.cut = CutAfter::Page;

  const char *drawer = Vendor(options, "cash-drawer");
  // Any other value, or none given, leaves -1 so no drawer is opened.
  s.drawer = Is(drawer, "drawer-1") ? ROLLWISE_DRAWER_PIN_2 : Is(drawer, "drawer-2") ? ROLLWISE_DRAWER_PIN_5 : -1;

  if (model.label) {
    // A label narrower than the head prints at its own width.
    s.width = std::clamp(DotsFromHundredthsMm(options.media.size_width), 8, model.print_dots);
    s.label_height = std::clamp(DotsFromHundredthsMm(options.media.size_length), 8, kMaxReceiptDots);
  }
  s.copies = std::clamp(options.copies, 1, 999);
  s.scaling = options.print_scaling ? options.print_scaling : static_cast<pappl_scaling_t>(PAPPL_SCALING_AUTO);
  return s;
}

}  // namespace printer_app
