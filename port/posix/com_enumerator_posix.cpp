#include "port/posix/com_enumerator_posix.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace rw {
namespace {

// A serial port the kernel merely reserved sits on the platform bus; a
// real one on pnp, pci, usb-serial and the like.
bool Placeholder(const std::string &entry) {
  std::error_code error;
  const auto bus = std::filesystem::canonical(entry + "/device/subsystem", error);
  return !error && bus.filename() == "platform";
}

}  // namespace

std::vector<std::string> VqComEnumerator_posix::Entries() {
  failure_ = {};
  std::vector<std::string> paths;
  const std::string classFolder = SysfsRoot() + "/class/tty/";
  for (const std::string &name : ClassEntries("tty", {"ttyS", "ttyUSB", "ttyACM"}, &failure_)) {
    const std::string entry = classFolder + name;
    struct stat st{};
    if (::lstat((entry + "/device").c_str(), &st) != 0) continue;
    if (name.compare(0, 4, "ttyS") == 0 && Placeholder(entry)) continue;
    const std::string node = DevRoot() + "/" + name;
    if (NodeExists(node)) paths.push_back(node);
  }
  return paths;
}

}  // namespace rw
