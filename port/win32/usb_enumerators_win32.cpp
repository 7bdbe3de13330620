/*
 * Both enumerators list the present USB printer interfaces through ListUsbPrinters, clearing
 * failure_ first so it holds only this call's reason; one names each by its identifiers, the other
 * gives its device path.
 */
#include "port/win32/enumerators_win32.h"
#include "port/win32/usb_printer_list_win32.h"

namespace rw {

std::vector<std::string> VqUsbVidPidEnumerator_win32::Entries() {
  failure_.clear();
  std::vector<std::string> names;
  for (const auto &p : ListUsbPrinters(&failure_)) names.push_back(UsbIdentifierName(p));
  return names;
}

std::vector<std::string> VqUsbPathEnumerator_win32::Entries() {
  failure_.clear();
  std::vector<std::string> paths;
  for (auto &p : ListUsbPrinters(&failure_)) paths.push_back(std::move(p.devicePath));
  return paths;
}

}  // namespace rw
