// The printer models the application offers: 58 mm and 80 mm receipt
// printers and a label printer, all at 203 dpi.
#pragma once

#include <pappl/pappl.h>

#include <span>
#include <string_view>

namespace printer_app {

inline constexpr int kDpi = 203;
// The raw format: print data passed to the printer unchanged.
inline constexpr const char *kReceiptFormat = "application/vnd.rollwise-receipt";
inline constexpr const char *kLabelFormat = "application/vnd.rollwise-label";

struct PrinterModel {
  const char *driver;       // PAPPL driver name
  const char *description;  // shown when adding a printer
  const char *device_id;    // IEEE 1284 ID that picks this driver
  int roll_mm;              // roll (media) width
  int print_dots;           // printable width in dots
  bool label;               // label printer: fixed label sizes with gaps
};

std::span<const PrinterModel> Models();
const PrinterModel *FindModel(std::string_view driver);
const PrinterModel *ModelOfPrinter(pappl_printer_t *printer);

// Registers the drivers with the system (also before a saved state loads).
void SetPrinterDrivers(pappl_system_t *system);

}  // namespace printer_app
