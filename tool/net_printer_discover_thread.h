// Searches the local network for printers on its own thread and reports
// each answer as a signal, so the window never waits for the network.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class NetPrinterDiscoverThread : public QThread {
  Q_OBJECT

 public:
  using QThread::QThread;
  ~NetPrinterDiscoverThread() override;

  // The search ends early once the flag is set; clear it before a start.
  void clearStop();
  void requestStop();
  // The flag as the library's cancel argument reads it.
  int *stopFlag() { return &stop_; }

 signals:
  void netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                            QString discovered_name);

 protected:
  void run() override;

 private:
  // Written here through atomic_ref, read by the library while it searches.
  alignas(std::atomic_ref<int>::required_alignment) int stop_ = 0;
};
