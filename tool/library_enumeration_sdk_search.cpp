// The network search of NetPrinterDiscoverThread through the library.
#include <QString>

#include "tool/library_enumeration.h"
#include "tool/net_printer_discover_thread.h"

namespace {

constexpr unsigned kSearchMs = 3000;

QString Text(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// Called on the library's receive threads, possibly two at once: it only
// emits, which touches no state of the thread object.
void Discovered(const char *local_ip, const char *mac, const char *ip, const char *name, void *thread) {
  emit static_cast<NetPrinterDiscoverThread *>(thread)->netPrinterDiscovered(Text(local_ip), Text(mac), Text(ip),
                                                                             Text(name));
}

}  // namespace

void NetPrinterDiscoverThread::run() { JX_Port_EnumNetPrinter(kSearchMs, stopFlag(), &Discovered, this); }
