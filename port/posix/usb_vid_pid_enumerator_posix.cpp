/*
 * Turns each listed printer interface into its identifier name, keeping the listing's failure in
 * failure_.
 */
#include "port/posix/usb_vid_pid_enumerator_posix.h"

#include "port/posix/usb_printer_list_posix.h"

namespace rw {

std::vector<std::string> VqUsbVidPidEnumerator_posix::Entries() {
  failure_ = {};
  std::vector<std::string> names;
  for (const auto &p : ListUsbPrinters(&failure_)) names.push_back(UsbIdentifierName(p));
  return names;
}

}  // namespace rw
