/*
 * Stops the search through the shared flag; destruction requests a stop and waits for run().
 */
#include "tool/net_printer_discover_thread.h"

NetPrinterDiscoverThread::~NetPrinterDiscoverThread() {
  requestStop();
  wait();
}

void NetPrinterDiscoverThread::clearStop() { std::atomic_ref<int>(stop_).store(0); }
void NetPrinterDiscoverThread::requestStop() { std::atomic_ref<int>(stop_).store(1); }
