// A device tree for the port tests: a sysfs folder and a device folder,
// pointed at by ROLLWISE_SYSFS_ROOT and ROLLWISE_DEV_ROOT, describing two
// USB printers (the second a composite device whose printer interface is
// 01), three serial ports (ttyS0, ttyUSB0, ttyACM0) beside one kernel
// placeholder (ttyS1), and one parallel printer. Each device node is a link
// to a pseudo-terminal that plays the device: by default one the fixture
// holds, or one the test gives (the virtual printer's).
// The settings folder moves into the tree as well, so each test starts
// with no remembered USB paths.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "support/pty_port.h"
#include "tests/support/temp_folder.h"

namespace rwtest {

struct UsbFixtureDevice {
  std::string busId;  // "1-1"
  std::string vendor, product;  // idVendor, idProduct as sysfs writes them
  std::string manufacturer, productName, serial;
  std::string interfaces;       // bNumInterfaces (" 1")
  std::string interfaceNumber;  // bInterfaceNumber of the printer interface ("00")
};

// Events arrive on a library thread: waits up to 2 s for `done`, then a
// little longer so that an event too many would show.
template <class Done>
void WaitForEvents(Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

class DeviceTree {
 public:
  static constexpr const char *kUsb0 = "lp0", *kUsb1 = "lp1";

  DeviceTree() {
    // Short, since a USB device path longer than the system's limit is left
    // out of the lists; one test at a time per process.
    root_ = std::filesystem::path(rwtest::ProcessTempDir()) / ("devtree-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(Dev() / "usb");
    ::setenv("ROLLWISE_SYSFS_ROOT", Sys().c_str(), 1);
    ::setenv("ROLLWISE_DEV_ROOT", Dev().c_str(), 1);
    std::filesystem::create_directories(Settings());
    std::filesystem::permissions(Settings(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", Settings().parent_path().c_str(), 1);

    AddUsb(kUsb0, {"1-1", "0483", "5720", "Rollwise", "RP80", "SN0001", " 1", "00"});
    AddUsb(kUsb1, {"1-2", "1fc9", "2016", "Rollwise", "RP58 Combo", "SN0002", " 2", "01"});
    AddTty("ttyS0", "pnp");
    AddTty("ttyS1", "platform");  // a placeholder the kernel made
    AddTty("ttyUSB0", "usb-serial");
    AddTty("ttyACM0", "usb");
    Write(Sys() / "class/printer/lp0/dev", "6:0");
  }
  ~DeviceTree() {
    ::unsetenv("ROLLWISE_SYSFS_ROOT");
    ::unsetenv("ROLLWISE_DEV_ROOT");
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  DeviceTree(const DeviceTree &) = delete;
  DeviceTree &operator=(const DeviceTree &) = delete;

  std::filesystem::path Sys() const { return root_ / "sys"; }
  std::filesystem::path Dev() const { return root_ / "dev"; }
  // Where the library keeps rollwise.ini: "rollwise" in XDG_RUNTIME_DIR.
  std::filesystem::path Settings() const { return root_ / "run" / "rollwise"; }
  std::filesystem::path Ini() const { return Settings() / "rollwise.ini"; }
  // The interface folder behind /sys/class/usbmisc/<unit>.
  std::filesystem::path UsbInterface(const std::string &unit) const {
    return std::filesystem::read_symlink(Sys() / "class/usbmisc" / unit / "device");
  }
  std::filesystem::path UsbDevice(const std::string &unit) const { return UsbInterface(unit).parent_path(); }

  // Links the device node `node` (relative to the device folder) to the
  // pseudo-terminal `target`; without one, to a fresh one the fixture holds
  // (its master end then plays the device).
  PtyDevice *Plug(const std::string &node, const std::string &target = "") {
    std::filesystem::remove(Dev() / node);
    PtyDevice *device = nullptr;
    std::string path = target;
    if (path.empty()) {
      auto &slot = ptys_[node];
      slot = std::make_unique<PtyDevice>();
      device = slot.get();
      path = device->slavePath;
    }
    std::filesystem::create_symlink(path, Dev() / node);
    return device;
  }
  void Unplug(const std::string &node) { std::filesystem::remove(Dev() / node); }
  PtyDevice *Pty(const std::string &node) { return ptys_.count(node) ? ptys_[node].get() : nullptr; }

  // Plugs every node of the tree into a pseudo-terminal of its own.
  void PlugAll() {
    for (const char *node : {"usb/lp0", "usb/lp1", "ttyS0", "ttyS1", "ttyUSB0", "ttyACM0", "lp0"}) Plug(node);
  }

  void AddUsb(const std::string &unit, const UsbFixtureDevice &d) {
    const auto device = Sys() / "devices/pci0000:00/0000:00:14.0/usb1" / d.busId;
    const auto interface = device / (d.busId + ":1." + std::to_string(std::stoi(d.interfaceNumber, nullptr, 16)));
    Write(device / "idVendor", d.vendor);
    Write(device / "idProduct", d.product);
    Write(device / "manufacturer", d.manufacturer);
    Write(device / "product", d.productName);
    Write(device / "serial", d.serial);
    Write(device / "bNumInterfaces", d.interfaces);
    Write(device / "bDeviceClass", "00");
    Write(device / "bDeviceSubClass", "00");
    Write(device / "bDeviceProtocol", "00");
    Write(interface / "bInterfaceNumber", d.interfaceNumber);
    Write(interface / "bInterfaceClass", "07");
    const auto entry = Sys() / "class/usbmisc" / unit;
    std::filesystem::create_directories(entry);
    std::filesystem::create_symlink(interface, entry / "device");
  }

  static void Write(const std::filesystem::path &file, const std::string &text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text << (text.empty() ? "" : "\n");
  }

 private:
  void AddTty(const std::string &name, const std::string &bus) {
    const auto device = Sys() / "devices" / bus / (name + "-port");
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(Sys() / "bus" / bus);
    std::filesystem::create_symlink(Sys() / "bus" / bus, device / "subsystem");
    const auto entry = Sys() / "class/tty" / name;
    std::filesystem::create_directories(entry);
    std::filesystem::create_symlink(device, entry / "device");
  }

  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<PtyDevice>> ptys_;
};

}  // namespace rwtest
