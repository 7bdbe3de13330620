// Opening the printer an address names, for printing or for maintenance.
#pragma once

#include "cli/address.h"
#include "cli/handle.h"

namespace rwcli {

// tcp, serial, usb, lpt or file (which starts empty); throws a Failure
// with the library's reason.
Handle OpenPrintPort(const Address &address, int timeoutMs, bool statusPush);
// udp, serial or usb, with the maintenance work flag on.
Handle OpenMaintenancePort(const Address &address);
// Whether the port can answer (status, confirmation).
bool Answers(const Address &address);

}  // namespace rwcli
