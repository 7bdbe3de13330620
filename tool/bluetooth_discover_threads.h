// Threads that would report Bluetooth and BLE printers. The library offers
// no Bluetooth search on this platform, so they only declare what they
// would report; nothing starts them.
#pragma once

#include <QString>
#include <QThread>

class BtPrinterDiscoverThread : public QThread {
  Q_OBJECT

 public:
  using QThread::QThread;

 signals:
  void btPrinterDiscovered(QString device_name, QString device_address);
};

class BlePrinterDiscoverThread : public QThread {
  Q_OBJECT

 public:
  using QThread::QThread;

 signals:
  void blePrinterDiscovered(QString device_name, QString device_address);
};
