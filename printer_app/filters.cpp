/*
 * Registers the conversions for formats the printers do not take directly: PNG, JPEG and PDF lead
 * to both raw formats, while plain text leads only to the receipt format, so text has no route to
 * a label printer.
 */
#include "printer_app/filters.h"

#include "printer_app/drivers.h"

namespace printer_app {

void AddFilters(pappl_system_t *system) {
  for (const char *format : {kReceiptFormat, kLabelFormat}) {
    papplSystemAddMIMEFilter(system, "image/png", format, PrintImageJob, nullptr);
    papplSystemAddMIMEFilter(system, "image/jpeg", format, PrintImageJob, nullptr);
    papplSystemAddMIMEFilter(system, "application/pdf", format, PrintPdfJob, nullptr);
  }
  papplSystemAddMIMEFilter(system, "text/plain", kReceiptFormat, PrintTextJob, nullptr);
}

}  // namespace printer_app
