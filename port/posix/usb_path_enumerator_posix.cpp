/*
 * Lists the node path of each sysfs printer interface, keeping the listing's failure in failure_.
 */
#include "port/posix/usb_path_enumerator_posix.h"

#include "port/posix/usb_printer_list_posix.h"

namespace rw {

std::vector<std::string> VqUsbPathEnumerator_posix::Entries() {
  failure_ = {};
  std::vector<std::string> paths;
  for (auto &p : ListUsbPrinters(&failure_)) paths.push_back(std::move(p.devicePath));
  return paths;
}

}  // namespace rw
