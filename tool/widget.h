// The Flashdesk window: choose how the printer is connected and which
// firmware file to send, press the update button and watch the messages.
// Every printer operation runs on the controller's work thread.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "tool/net_printer_discover_thread.h"
#include "tool/parameters.h"
#include "tool/work_controller.h"

namespace Ui {
class Widget;
}
class QComboBox;

class Widget : public QWidget {
  Q_OBJECT

 public:
  explicit Widget(QWidget *parent = nullptr);
  ~Widget() override;

  // Choices given on the command line, applied over the saved settings.
  // A serial device that the port list does not show (a pseudo-terminal)
  // is kept in the list across refills and selected.
  void addSerialPort(const QString &device);
  // Puts the address (and the port, when above 0) into the network fields
  // and chooses the network.
  void chooseNetPrinter(const QString &address, int port);
  void chooseProgram(const QString &path);
  // For a run without anyone at the window (a demo on a machine without a
  // display): presses the update button once the event loop runs, and when
  // the update ends saves a picture of the window to `screenshot` and ends
  // the program, with status 0 after a successful update, else 1.
  void updateThenQuit(const QString &screenshot);

  WorkController &controller() { return controller_; }
  NetPrinterDiscoverThread &discoverThread() { return discoverThread_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private slots:
  void enumComPort();
  void enumUsbPort();
  void on_btnSearchNetPrinter_clicked();
  void stopDiscovery();
  void onNetDiscoverThreadFinished();
  void netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                            QString discovered_name);
  void loadConfig();
  void saveConfig();
  void onMessage(QString msg);
  void disableUI();
  void enableUI();
  VqIOPortConfiguration getPortPara();
  VqProtoParameters getProtoPara();
  void onCommunicationOperateFinished();
  void on_btnSelectProgram_clicked();
  void on_btnUpdateProgram_clicked();

 private:
  void setUpForm();
  // Refills `box` with `names`, then the extra ones, keeping the current
  // choice when it is still there.
  static void Refill(QComboBox *box, QStringList names, const QStringList &extra);
  void offerNetAddress(const QString &text);
  // Puts the latest message into the label now.
  void showPendingMessage();

  std::unique_ptr<Ui::Widget> ui;
  // Declared before the controller so that the controller, which waits for
  // its thread, goes first when the window is destroyed.
  NetPrinterDiscoverThread discoverThread_;
  WorkController controller_;
  QStringList extraSerialPorts_;
  QString settingsPath_;
  bool settingsBroken_ = false;  // the file found at start is kept, not overwritten
  // A fast link reports thousands of messages a second; the label shows
  // the latest at most every kMessageIntervalMs, so laying it out again
  // never holds up the window.
  static constexpr int kMessageIntervalMs = 30;
  QString pendingMessage_;
  QString lastMessage_;       // as the worker said it, without the time of day
  QString quitScreenshot_;    // set by updateThenQuit
  QElapsedTimer messageShown_;
  QTimer messageTimer_;
};
