/*
 * Builds the update window, keeps its choices in an INI settings file and turns them into the
 * parameters the worker needs. The constructor connects the discovery thread's and the worker's
 * signals to the window's slots, fills the port lists, starts a network search and then loads the
 * saved settings over the form's defaults. Pressing update disables the form, reads the port,
 * protocol and file fields, and emits doUpdateProgram on the controller. The worker answers with
 * messages, which are throttled into the label, and with a finished signal, which enables the form
 * again. Closing the window saves the settings and waits for discovery to end.
 */
#include "tool/widget.h"

#include <QApplication>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QSettings>
#include <QTime>

#include "tool/app_setup.h"
#include "tool/library_enumeration.h"
#include "tool/settings_file.h"
#include "tool/tool_paths.h"
#include "tool/work_object.h"
#include "ui_widget.h"

namespace {

const char *const kWindowTitle = "Flashdesk-1.0.1.20220209_zh_CN";
const QStringList kStartBaudrates = {"1200",   "2400",   "4800",   "9600",   "19200",  "38400",   "57600",
                                     "115200", "230400", "256000", "500000", "750000", "1125000", "1500000"};
const QString kDefaultStartBaudrate = "9600";
const QString kDefaultUpdateBaudrate = "115200";
const char *const kItemStyle = "QAbstractItemView::item { min-height: 30px; }";

// The request of every update the window starts.
constexpr uint16_t kUpdateBeginFinish = ROLLWISE_PROTO_CMD_PROGRAM_BEGIN_FINISH;
constexpr uint16_t kUpdateData = ROLLWISE_PROTO_CMD_PROGRAM_DATA;

namespace key {
// Each key stores one field. loadConfig applies the three isChecked values in the order Com, Net,
// Usb, so when more than one is true, the later one is checked last.
const char *const kComChecked = "/Port/Com/isChecked";
const char *const kNetChecked = "/Port/Net/isChecked";
const char *const kUsbChecked = "/Port/Usb/isChecked";
const char *const kStartBaudrate = "/Port/Com/StartBaudrate";
const char *const kUpdateBaudrate = "/Port/Com/UpdateBaudrate";
const char *const kProgram = "/Program/FileName";
}  // namespace key

}  // namespace

Widget::Widget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::Widget>()), settingsPath_(SettingsFilePath()) {
  setUpForm();
  // The lists are refilled as a combo box is pressed, before it drops down,
  // so a device plugged in a moment ago is there.
  ui->cbxComPort->installEventFilter(this);
  ui->cbxUsbPort->installEventFilter(this);

  connect(&discoverThread_, &NetPrinterDiscoverThread::netPrinterDiscovered, this, &Widget::netPrinterDiscovered);
  connect(&discoverThread_, &QThread::finished, this, &Widget::onNetDiscoverThreadFinished);
  connect(controller_.worker(), &WorkObject::onMessage, this, &Widget::onMessage);
  connect(controller_.worker(), &WorkObject::onUpdateProgramFinished, this,
          &Widget::onCommunicationOperateFinished);

  messageTimer_.setSingleShot(true);
  connect(&messageTimer_, &QTimer::timeout, this, &Widget::showPendingMessage);

  enumComPort();
  enumUsbPort();
  // click() runs on_btnSearchNetPrinter_clicked at once, so the search is already running and its
  // button disabled before the window is shown.
  ui->btnSearchNetPrinter->click();
  // Loaded after setUpForm, so saved values replace the defaults set there. The port lists are
  // already filled when the saved values are applied.
  loadConfig();
}

Widget::~Widget() = default;

void Widget::setUpForm() {
  ui->setupUi(this);
  setWindowTitle(kWindowTitle);
  resize(480, 300);
  for (QComboBox *box : {ui->cbxComPort, ui->cbxComStartBaudrate, ui->cbxComUpdateBaudrate, ui->cbxNetAddress,
                         ui->cbxUsbPort}) {
    auto view = std::make_unique<QListView>();
    box->setView(view.release());  // the combo box owns its view
    box->setStyleSheet(kItemStyle);
  }
  // Room for a whole address and device path, whatever the font.
  ui->cbxNetAddress->setMinimumContentsLength(15);
  ui->cbxComPort->setMinimumContentsLength(12);
  ui->cbxComStartBaudrate->addItems(kStartBaudrates);
  // The update list starts at the default start rate, so a rate below it is never offered:
  // indexOf("9600") is 3, and mid(3) leaves 9600 up to 1500000.
  ui->cbxComUpdateBaudrate->addItems(kStartBaudrates.mid(kStartBaudrates.indexOf(kDefaultStartBaudrate)));
  ui->cbxComStartBaudrate->setCurrentText(kDefaultStartBaudrate);
  ui->cbxComUpdateBaudrate->setCurrentText(kDefaultUpdateBaudrate);
  ui->rbUsb->setChecked(true);
}

// An empty name is ignored, and a name already kept is not added twice. The refill runs before the
// selection so that the device is among the items when setCurrentText looks for it.
void Widget::addSerialPort(const QString &device) {
  if (device.isEmpty()) return;
  if (!extraSerialPorts_.contains(device)) extraSerialPorts_ << device;
  enumComPort();
  ui->cbxComPort->setCurrentText(device);
  ui->rbCom->setChecked(true);
}

// offerNetAddress runs first so the address is an item of the list, with no duplicate. A port of 0
// or below leaves the port field as it was.
void Widget::chooseNetPrinter(const QString &address, int port) {
  offerNetAddress(address);
  ui->cbxNetAddress->setCurrentText(address);
  if (port > 0) ui->lineEditNetPort->setText(QString::number(port));
  ui->rbNet->setChecked(true);
}

// The worker later passes this text through ResolveToolPath, which makes it whole again against
// the program's folder.
void Widget::chooseProgram(const QString &path) {
  ui->lineEditProgram->setText(RelativeToProgram(QCoreApplication::applicationFilePath(), path));
}

// The event is still passed on after the refill, so the combo box opens as usual, now showing the
// fresh list.
bool Widget::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == ui->cbxComPort) enumComPort();
    if (watched == ui->cbxUsbPort) enumUsbPort();
  }
  return QWidget::eventFilter(watched, event);
}

// Settings are written before discovery is stopped. stopDiscovery blocks until the search thread
// has returned.
void Widget::closeEvent(QCloseEvent *event) {
  saveConfig();
  stopDiscovery();
  event->accept();
}

// `names` is taken by value so the extras can be appended to it. The current text is read before
// clear() empties the box, and only an exact, case-sensitive match is chosen again. Example: the
// choice was "ttyUSB1" and the list is now only "ttyUSB0"; no match is found, so the first item
// added stays chosen.
void Widget::Refill(QComboBox *box, QStringList names, const QStringList &extra) {
  const QString current = box->currentText();
  for (const QString &name : extra)
    if (!names.contains(name)) names << name;
  box->clear();
  box->addItems(names);
  if (const int at = box->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0)
    box->setCurrentIndex(at);
}

void Widget::enumComPort() { Refill(ui->cbxComPort, ListSerialPorts(), extraSerialPorts_); }

void Widget::enumUsbPort() { Refill(ui->cbxUsbPort, ListUsbPorts(), {}); }

void Widget::on_btnSearchNetPrinter_clicked() {
  // A press during a running search does nothing, so one thread is never started twice.
  if (discoverThread_.isRunning()) return;
  // Results from earlier searches and typed text are dropped; the new search fills the list again.
  ui->cbxNetAddress->clear();
  ui->btnSearchNetPrinter->setEnabled(false);
  // Clears a stop request left from the last stopDiscovery, so the new run does not end at once.
  discoverThread_.clearStop();
  discoverThread_.start(QThread::InheritPriority);
}

void Widget::stopDiscovery() {
  discoverThread_.requestStop();
  discoverThread_.wait();
}

void Widget::onNetDiscoverThreadFinished() { ui->btnSearchNetPrinter->setEnabled(true); }

void Widget::netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                                  QString discovered_name) {
  qDebug().noquote() << local_ip << discovered_mac << discovered_ip << discovered_name;
  // Both the IP and the name become choices. offerNetAddress skips blanks and entries already
  // listed.
  offerNetAddress(discovered_ip);
  offerNetAddress(discovered_name);
}

void Widget::offerNetAddress(const QString &text) {
  if (text.trimmed().isEmpty()) return;
  if (ui->cbxNetAddress->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
  ui->cbxNetAddress->addItem(text);
}

void Widget::loadConfig() {
  // With no settings path, nothing is read and the defaults set in setUpForm stay.
  if (settingsPath_.isEmpty()) return;
  if (const QString problem = SettingsFileProblem(settingsPath_); !problem.isEmpty()) {
    // Kept as it is, and set aside when the window saves its own.
    settingsBroken_ = true;
    onMessage("Settings not loaded: " + settingsPath_ + " " + problem + "; the defaults are shown");
    return;
  }
  // Only the port type, the two baud rates and the program file are restored. The port names and
  // the network address come from enumeration and discovery.
  QSettings settings(settingsPath_, QSettings::IniFormat);
  if (settings.value(key::kComChecked, false).toBool()) ui->rbCom->setChecked(true);
  if (settings.value(key::kNetChecked, false).toBool()) ui->rbNet->setChecked(true);
  if (settings.value(key::kUsbChecked, false).toBool()) ui->rbUsb->setChecked(true);
  ui->cbxComStartBaudrate->setCurrentText(settings.value(key::kStartBaudrate, kDefaultStartBaudrate).toString());
  ui->cbxComUpdateBaudrate->setCurrentText(settings.value(key::kUpdateBaudrate, kDefaultUpdateBaudrate).toString());
  ui->lineEditProgram->setText(settings.value(key::kProgram, QString()).toString());
}

// While the file found at start is marked broken and still exists, it must first be moved aside.
// If that fails, nothing is written and the flag stays, so the next save tries again. isSymLink
// also counts a link whose target is missing, which exists() reports as absent.
void Widget::saveConfig() {
  if (settingsPath_.isEmpty()) return;
  const QFileInfo file(settingsPath_);
  if (settingsBroken_ && (file.exists() || file.isSymLink()) && !KeepBrokenSettings(settingsPath_)) {
    qWarning().noquote() << "flashdesk: settings not saved, cannot move aside" << settingsPath_;
    return;
  }
  // The old file has been moved aside, so later saves overwrite the new file as usual.
  settingsBroken_ = false;
  // Creates the settings folder if needed, so that the first save on a machine can write the file.
  QDir().mkpath(file.path());
  QSettings settings(settingsPath_, QSettings::IniFormat);
  settings.setValue(key::kComChecked, ui->rbCom->isChecked());
  settings.setValue(key::kNetChecked, ui->rbNet->isChecked());
  settings.setValue(key::kUsbChecked, ui->rbUsb->isChecked());
  settings.setValue(key::kStartBaudrate, ui->cbxComStartBaudrate->currentText());
  settings.setValue(key::kUpdateBaudrate, ui->cbxComUpdateBaudrate->currentText());
  settings.setValue(key::kProgram, ui->lineEditProgram->text());
  settings.sync();
  // sync() writes the file now, so a failed write shows up in status() here and not at some later
  // time.
  if (settings.status() != QSettings::NoError)
    qWarning().noquote() << "flashdesk: settings not saved to" << settingsPath_;
}

// Throttles the label. Example: the last message was shown 10 ms ago, so the timer is set for 20
// ms. Further messages in that time only replace pendingMessage_ and do not restart the timer, so
// the newest one appears when the timer fires. The first message shows at once, because the
// invalid clock counts as a full interval.
void Widget::onMessage(QString msg) {
  lastMessage_ = msg;
  pendingMessage_ = QTime::currentTime().toString("HH:mm:ss.zzz") + " " + msg;
  const qint64 since = messageShown_.isValid() ? messageShown_.elapsed() : kMessageIntervalMs;
  if (since >= kMessageIntervalMs)
    showPendingMessage();
  else if (!messageTimer_.isActive())
    messageTimer_.start(static_cast<int>(kMessageIntervalMs - since));
}

void Widget::showPendingMessage() {
  // The timer is stopped so that a direct call leaves no later timeout behind. A timeout with
  // nothing pending returns at the null check.
  messageTimer_.stop();
  if (pendingMessage_.isNull()) return;
  ui->labelInfo->setText(pendingMessage_);
  pendingMessage_ = QString();
  messageShown_.start();
}

void Widget::disableUI() {
  ui->groupBoxPort->setEnabled(false);
  ui->groupBoxProgram->setEnabled(false);
}

void Widget::enableUI() {
  ui->groupBoxPort->setEnabled(true);
  ui->groupBoxProgram->setEnabled(true);
}

// When no port type is checked, the empty configuration is returned unchanged. A field that does
// not parse as a number gives 0 through toInt. For the network, the description is the address, a
// colon and the port number.
VqIOPortConfiguration Widget::getPortPara() {
  VqIOPortConfiguration port = EmptyPortConfiguration();
  if (ui->rbCom->isChecked()) {
    const QByteArray name = ui->cbxComPort->currentText().toLocal8Bit();
    port.portType = kPortSerial;
    SetText(port.serialPortName, name);
    port.baudRate = ui->cbxComStartBaudrate->currentText().toInt();
    port.dataBits = 8;
    port.parity = ROLLWISE_PARITY_NONE;
    port.stopBits = ROLLWISE_STOP_BITS_ONE;
    SetText(port.description, name);
  } else if (ui->rbNet->isChecked()) {
    const QByteArray address = ui->cbxNetAddress->currentText().trimmed().toLocal8Bit();
    port.portType = kPortNetwork;
    SetText(port.networkAddress, address);
    port.networkPort = ui->lineEditNetPort->text().trimmed().toInt();
    SetText(port.description, TextOf(port.networkAddress) + ':' + QByteArray::number(port.networkPort));
  } else if (ui->rbUsb->isChecked()) {
    const QByteArray name = ui->cbxUsbPort->currentText().toLocal8Bit();
    port.portType = kPortUsb;
    SetText(port.usbPortName, name);
    SetText(port.description, name);
  }
  return port;
}

// Only the update baud rate comes from the form; the other values are fixed. With 1 packet of 256
// bytes, doSendData sends 256 bytes per round.
VqProtoParameters Widget::getProtoPara() {
  VqProtoParameters proto;
  proto.baudrate = ui->cbxComUpdateBaudrate->currentText().toInt();
  proto.sendhead = ROLLWISE_PROTO_HEAD;
  proto.pktcount = 1;
  proto.pktsize = 256;
  proto.sendtimeout = 60000;
  proto.recvtimeout = 1100;
  proto.pktmaxretry = 20;
  return proto;
}

void Widget::onCommunicationOperateFinished() {
  // The window only closes in quit mode when the last message contains "Update Success", which
  // doUpdateProgram emits after the last acknowledged data.
  showPendingMessage();  // the operation's last word is on screen as the form comes back
  enableUI();
  if (quitScreenshot_.isEmpty()) return;
  grab().save(quitScreenshot_, "PNG");
  // Exits with 0 only when the last message without its time of day begins with "Update Success",
  // the text doUpdateProgram emits on success; any other text gives 1.
  QApplication::exit(lastMessage_.startsWith("Update Success") ? 0 : 1);
}

void Widget::updateThenQuit(const QString &screenshot) {
  quitScreenshot_ = screenshot;
  // The zero delay defers the press until the event loop runs, after the command-line choices have
  // been applied.
  QTimer::singleShot(0, this, &Widget::on_btnUpdateProgram_clicked);
}

void Widget::on_btnSelectProgram_clicked() {
  const QString chosen = QFileDialog::getOpenFileName(this, "Select File", QDir::currentPath(),
                                                      "Binary File(*.bin);;All File(*)");
  // A cancelled dialog returns an empty name, and the current program is kept.
  if (chosen.isEmpty()) return;
  chooseProgram(QDir::fromNativeSeparators(chosen));
}

void Widget::on_btnUpdateProgram_clicked() {
  // The form stays disabled until the worker's finished signal reaches
  // onCommunicationOperateFinished.
  disableUI();
  VqUpdateProgramParameters update;
  update.beginFinishCmd = kUpdateBeginFinish;
  update.dataCmd = kUpdateData;
  // The stored (possibly relative) name is sent as it is; the worker resolves it against the
  // program's folder.
  update.fileName = ui->lineEditProgram->text();
  // The controller's signal reaches the worker on its own thread, so the window keeps responding
  // while the update runs.
  emit controller_.doUpdateProgram(getPortPara(), getProtoPara(), update);
}
