// The Windows transports and lists behind port/platform_ports.h.
#include "port/platform_ports.h"

#include "port/win32/com_io_win32.h"
#include "port/win32/enumerators_win32.h"
#include "port/win32/lpt_io_win32.h"
#include "port/win32/tcp_client_io_win32.h"
#include "port/win32/udp_client_io_win32.h"
#include "port/win32/usb_io_win32.h"
#include "port/win32/usb_printer_list_win32.h"

namespace rw {

// Each factory returns a new Windows transport behind its portable interface, owned by the caller
// through the unique_ptr.
std::unique_ptr<VqTcpClientIO> NewTcpClientIO() { return std::make_unique<VqTcpClientIO_win32>(); }
std::unique_ptr<VqUdpClientIO> NewUdpClientIO() { return std::make_unique<VqUdpClientIO_win32>(); }
std::unique_ptr<VqComIO> NewComIO() { return std::make_unique<VqComIO_win32>(); }

// Chooses the Windows USB class by how the name is to be read: as a device path, as identifiers,
// or by product. kByProduct and any value outside the enum fall through to the product and serial
// number class.
DeviceOpen OpenUsbDevice(UsbOpenWay way, const std::string &name, const std::optional<std::string> &logDirectory) {
  switch (way) {
    case UsbOpenWay::kByPath: return OpenNamedDevice<VqUsbIO_win32>(name, logDirectory);
    case UsbOpenWay::kByIdentifiers: return OpenNamedDevice<VqUsbBaseOnVidPidIO_win32>(name, logDirectory);
    case UsbOpenWay::kByProduct: break;
  }
  return OpenNamedDevice<VqUsbProductSerialNumberIO_win32>(name, logDirectory);
}

// A null name becomes an empty string, so the LPT transport never receives a null pointer.
// Parallel ports are opened without a log folder.
DeviceOpen OpenLptDevice(const char *name) { return OpenNamedDevice<VqLptIO_win32>(name ? name : "", std::nullopt); }

// Each call makes a new enumerator. All of them except the host address one keep a failure reason
// that the caller can read after listing.
std::unique_ptr<VqEnumerator> NewComEnumerator() { return std::make_unique<VqComEnumerator_win32>(); }
std::unique_ptr<VqEnumerator> NewLptEnumerator() { return std::make_unique<VqLptEnumerator_win32>(); }
std::unique_ptr<VqEnumerator> NewUsbIdentifierEnumerator() { return std::make_unique<VqUsbVidPidEnumerator_win32>(); }
std::unique_ptr<VqEnumerator> NewUsbPathEnumerator() { return std::make_unique<VqUsbPathEnumerator_win32>(); }
std::unique_ptr<VqEnumerator> NewHostAddressEnumerator() { return std::make_unique<VqHostIPEnumerator_win32>(); }

}  // namespace rw
