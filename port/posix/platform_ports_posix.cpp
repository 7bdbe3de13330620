// The Linux transports and lists behind port/platform_ports.h.
#include "port/platform_ports.h"

#include "port/posix/com_enumerator_posix.h"
#include "port/posix/com_io_posix.h"
#include "port/posix/host_ip_enumerator_posix.h"
#include "port/posix/lpt_enumerator_posix.h"
#include "port/posix/lpt_io_posix.h"
#include "port/posix/tcp_client_io_posix.h"
#include "port/posix/udp_client_io_posix.h"
#include "port/posix/usb_io_posix.h"
#include "port/posix/usb_path_enumerator_posix.h"
#include "port/posix/usb_printer_list_posix.h"
#include "port/posix/usb_product_serial_io_posix.h"
#include "port/posix/usb_vid_pid_enumerator_posix.h"
#include "port/posix/usb_vid_pid_io_posix.h"

namespace rw {

// Each factory returns a new Linux transport as the shared interface type, owned by the caller
// through the unique_ptr.
std::unique_ptr<VqTcpClientIO> NewTcpClientIO() { return std::make_unique<VqTcpClientIO_posix>(); }
std::unique_ptr<VqUdpClientIO> NewUdpClientIO() { return std::make_unique<VqUdpClientIO_posix>(); }
std::unique_ptr<VqComIO> NewComIO() { return std::make_unique<VqComIO_posix>(); }

// Picks the transport by how the caller names the USB device: by path, by identifiers, or by
// product and serial number. The log folder goes to OpenNamedDevice as given.
DeviceOpen OpenUsbDevice(UsbOpenWay way, const std::string &name, const std::optional<std::string> &logDirectory) {
  switch (way) {
    case UsbOpenWay::kByPath: return OpenNamedDevice<VqUsbIO_posix>(name, logDirectory);
    case UsbOpenWay::kByIdentifiers: return OpenNamedDevice<VqUsbBaseOnVidPidIO_posix>(name, logDirectory);
    // kByProduct leaves the switch and falls through to the final return. That return also catches
    // any other value the enum holds, so every way opens some transport.
    case UsbOpenWay::kByProduct: break;
  }
  return OpenNamedDevice<VqUsbProductSerialNumberIO_posix>(name, logDirectory);
}

// A null name is passed on as an empty one, and parallel printers are opened with no log folder.
DeviceOpen OpenLptDevice(const char *name) {
  return OpenNamedDevice<VqLptIO_posix>(name ? name : "", std::nullopt);
}

// The enumerators are returned as the shared base type, so callers need not know which Linux
// lister they hold.
std::unique_ptr<VqEnumerator> NewComEnumerator() { return std::make_unique<VqComEnumerator_posix>(); }
std::unique_ptr<VqEnumerator> NewLptEnumerator() { return std::make_unique<VqLptEnumerator_posix>(); }
std::unique_ptr<VqEnumerator> NewUsbIdentifierEnumerator() { return std::make_unique<VqUsbVidPidEnumerator_posix>(); }
std::unique_ptr<VqEnumerator> NewUsbPathEnumerator() { return std::make_unique<VqUsbPathEnumerator_posix>(); }
std::unique_ptr<VqEnumerator> NewHostAddressEnumerator() { return std::make_unique<VqHostIPEnumerator_posix>(); }

}  // namespace rw
