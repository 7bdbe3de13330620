// Keeps a printer's IPP state (printer-state-reasons, the paper supply,
// media-ready) in line with the status its printer pushes.
#pragma once

#include "printer_app/status_map.h"

#include <pappl/pappl.h>
#include <rollwise.h>

namespace printer_app {

// Reads the handle's pushed status and shows it on the printer; returns
// what it found.
PrinterCondition RefreshPrinter(pappl_printer_t *printer, JX_HANDLE handle);

// The printer could not be reached at all.
void ShowPrinterUnreachable(pappl_printer_t *printer);

// PAPPL's status callback: while no job runs, opens the printer briefly and
// reads its status.
bool UpdatePrinterStatus(pappl_printer_t *printer);

// PAPPL's delete callback: drops what was kept about the printer.
void ForgetPrinter(pappl_printer_t *printer, pappl_pr_driver_data_t *data);

}  // namespace printer_app
