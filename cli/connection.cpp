/*
 * Opens the library port an Address names and hands it back in a Handle that closes it. Print
 * ports (tcp, serial, usb, lpt, file) go through the JX_Port_ open calls. Maintenance ports (udp,
 * serial, usb) go through the JX_Proto_ ones, which also switch the work flag on. A kind the path
 * cannot use throws a kExitUsage Failure; a null handle from the library throws through
 * FailWithLastError with the library's reason.
 */
#include "cli/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"

namespace rwcli {

// Lists the kinds that can reply; preview: counts because Deliver serves it as a local TCP
// printer.
bool Answers(const Address &address) {
  return address.kind == AddressKind::kTcp || address.kind == AddressKind::kSerial ||
         address.kind == AddressKind::kUsb || address.kind == AddressKind::kPreview;
}

Handle OpenPrintPort(const Address &a, int timeoutMs, bool statusPush) {
  const int push = statusPush ? ROLLWISE_STATUS_PUSH_ON : ROLLWISE_STATUS_PUSH_OFF;
  JX_HANDLE h = nullptr;
  switch (a.kind) {
    case AddressKind::kTcp: h = JX_Port_OpenTcp(nullptr, a.host.c_str(), a.port, timeoutMs, push); break;
    case AddressKind::kSerial:
      h = JX_Port_OpenCom(a.path.c_str(), a.baud, a.dataBits, a.parity, a.stopBits, a.flow, push);
      break;
    case AddressKind::kUsb: h = JX_Port_OpenUsb(a.path.c_str(), push); break;
    case AddressKind::kLpt: h = JX_Port_OpenLpt(a.path.c_str()); break;
    case AddressKind::kFile: {
      // A file address holds exactly the last job sent to it.
      const int fd = ::open(a.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) throw Failure(kExitInput, "cannot write " + a.path + ": " + std::strerror(errno));
      ::close(fd);
      // The descriptor above only creates or empties the file and is closed at once; the library
      // then opens the emptied file.
      h = JX_Port_OpenFile(a.path.c_str());
      break;
    }
    default:
      throw Failure(kExitUsage, std::string("a ") + KindName(a.kind) + ": address cannot be opened for printing");
  }
  if (!h) FailWithLastError("cannot open the printer at " + a.text);
  return Handle(h);
}

Handle OpenMaintenancePort(const Address &a) {
  JX_HANDLE h = nullptr;
  switch (a.kind) {
    case AddressKind::kUdp: h = JX_Proto_OpenUdp("0.0.0.0", 0, a.host.c_str(), a.port); break;
    case AddressKind::kSerial: h = JX_Proto_OpenCom(a.path.c_str(), a.baud, a.dataBits, a.parity, a.stopBits); break;
    case AddressKind::kUsb: h = JX_Proto_OpenUsb(a.path.c_str()); break;
    default:
      throw Failure(kExitUsage,
                    std::string("maintenance needs a udp:, serial: or usb: address, not ") + KindName(a.kind) + ":");
  }
  if (!h) FailWithLastError("cannot open the printer at " + a.text);
  JX_Proto_SetWorkEnabled(h, ROLLWISE_ON);
  return Handle(h);
}

}  // namespace rwcli
