// The transports and lists of the platform the library is built for. The
// platform folder in use (port/posix/ or port/win32/) makes them; the
// handle layer and those above open ports and read lists through these
// alone, so no code above this layer names a platform.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "port/com_io.h"
#include "port/enumerator.h"
#include "port/io.h"
#include "port/socket_io.h"
#include "port/usb_printer.h"

namespace rw {

std::unique_ptr<VqTcpClientIO> NewTcpClientIO();
std::unique_ptr<VqUdpClientIO> NewUdpClientIO();
std::unique_ptr<VqComIO> NewComIO();

// The outcome of opening a printer on a named device.
struct DeviceOpen {
  std::unique_ptr<VqIO> port;  // null when the open failed
  std::string failure;         // why it failed, for the caller's sentence
  std::string devicePath;      // the device the name led to
};

// Opens a device port class of the platform's by name, with its log
// directory when one is given: the one way both platforms fill DeviceOpen.
template <class Port>
DeviceOpen OpenNamedDevice(const std::string &name, const std::optional<std::string> &logDirectory) {
  auto port = std::make_unique<Port>();
  if (logDirectory) port->SetLogDirectory(logDirectory->c_str());
  DeviceOpen result;
  if (!port->OpenDefault(name.c_str())) {
    result.failure = port->OpenFailure();
    return result;
  }
  if constexpr (requires { port->DevicePath(); })
    result.devicePath = port->DevicePath();
  else
    result.devicePath = name;
  result.port = std::move(port);
  return result;
}

// The three ways a USB printer name is tried: as the device path of a
// printer interface, as "VID:0x....,PID:0x...." identifiers, and as a
// product string with its serial number.
enum class UsbOpenWay { kByPath, kByIdentifiers, kByProduct };
// With a log directory the port also writes its diagnostics into a log
// file there.
DeviceOpen OpenUsbDevice(UsbOpenWay way, const std::string &name, const std::optional<std::string> &logDirectory);
// The printer interface behind a device path, when the system describes it.
std::optional<UsbPrinterInterface> UsbPrinterAt(const std::string &devicePath);

DeviceOpen OpenLptDevice(const char *name);

std::unique_ptr<VqEnumerator> NewComEnumerator();
std::unique_ptr<VqEnumerator> NewLptEnumerator();
// The identifier names of the USB printer interfaces, and their device
// paths in the same order.
std::unique_ptr<VqEnumerator> NewUsbIdentifierEnumerator();
std::unique_ptr<VqEnumerator> NewUsbPathEnumerator();
// The host's IPv4 addresses, for network discovery.
std::unique_ptr<VqEnumerator> NewHostAddressEnumerator();

}  // namespace rw
