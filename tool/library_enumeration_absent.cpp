// Stands in for the library's port listing, network search and USB open
// while the library does not offer them: the lists stay empty, the search
// button stays off and a USB port cannot be opened.
#include "tool/library_enumeration.h"
#include "tool/net_printer_discover_thread.h"

QStringList ListSerialPorts() { return {}; }
QStringList ListUsbPorts() { return {}; }
bool NetworkSearchAvailable() { return false; }
JX_HANDLE OpenUsbMaintenancePort(const char *) { return nullptr; }
void NetPrinterDiscoverThread::run() {}
