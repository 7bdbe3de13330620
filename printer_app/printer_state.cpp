#include "printer_app/printer_state.h"

#include "printer_app/devices.h"

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

namespace printer_app {
namespace {

struct Shown {
  int paper_level = -2;
  bool paper_loaded = true;
  std::chrono::steady_clock::time_point checked{};
};

// Programs ask for a printer's attributes every few seconds; the printer is
// opened to read its status at most this often, so that the checks never
// keep a job waiting for the printer.
constexpr auto kStatusCheckGap = std::chrono::seconds(3);

// What each printer shows now, so that unchanged status costs nothing (a
// change of supplies or ready media is saved to the state file).
std::mutex shown_mutex;
std::map<pappl_printer_t *, Shown> shown;

void Apply(pappl_printer_t *printer, const PrinterCondition &condition) {
  papplPrinterSetReasons(printer, condition.reasons, PAPPL_PREASON_DEVICE_STATUS & ~condition.reasons);
  bool supplies_changed = false, media_changed = false;
  {
    std::lock_guard lock(shown_mutex);
    Shown &s = shown[printer];
    supplies_changed = s.paper_level != condition.paper_level;
    media_changed = s.paper_loaded != condition.paper_loaded;
    s.paper_level = condition.paper_level;
    s.paper_loaded = condition.paper_loaded;
  }
  if (supplies_changed) {
    pappl_supply_t paper{};
    paper.color = PAPPL_SUPPLY_COLOR_NO_COLOR;
    std::strncpy(paper.description, "Paper roll", sizeof paper.description - 1);
    paper.is_consumed = true;
    paper.level = condition.paper_level;
    paper.type = PAPPL_SUPPLY_TYPE_OTHER;
    papplPrinterSetSupplies(printer, 1, &paper);
  }
  if (media_changed) {
    // An empty printer has no media ready (a source without a size lists
    // nothing); a loaded one has its roll.
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    pappl_media_col_t none{};
    papplPrinterSetReadyMedia(printer, 1, condition.paper_loaded ? &data.media_default : &none);
  }
}

}  // namespace

PrinterCondition RefreshPrinter(pappl_printer_t *printer, JX_HANDLE handle) {
  uint64_t error = 0, info = 0;
  bool alive = ReadPushedStatus(handle, &error, &info) && JX_Port_IsConnectionValid(handle);
  PrinterCondition condition = ConditionFromStatus(error, info, alive);
  Apply(printer, condition);
  return condition;
}

void ShowPrinterUnreachable(pappl_printer_t *printer) { Apply(printer, ConditionFromStatus(0, 0, false)); }

bool UpdatePrinterStatus(pappl_printer_t *printer) {
  {
    std::lock_guard lock(shown_mutex);
    auto now = std::chrono::steady_clock::now();
    Shown &s = shown[printer];
    if (now - s.checked < kStatusCheckGap) return true;
    s.checked = now;
  }
  pappl_device_t *device = papplPrinterOpenDevice(printer);
  if (!device) {
    // In use by a job (which keeps the status itself), or unreachable.
    if (papplPrinterGetState(printer) != IPP_PSTATE_PROCESSING) ShowPrinterUnreachable(printer);
    return true;
  }
  JX_HANDLE handle = DeviceHandle(device);
  if (handle && WaitForFirstStatus(handle, 2000))
    RefreshPrinter(printer, handle);
  else
    ShowPrinterUnreachable(printer);
  papplPrinterCloseDevice(printer);
  return true;
}

void ForgetPrinter(pappl_printer_t *printer, pappl_pr_driver_data_t *) {
  std::lock_guard lock(shown_mutex);
  shown.erase(printer);
}

}  // namespace printer_app
