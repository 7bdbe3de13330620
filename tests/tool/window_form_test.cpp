// The window as a user first sees it: its controls, texts in both
// languages, the records it builds from the form, and the picture of it in
// the README.
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include "flashdesk_fixture.h"
#include "tool/app_setup.h"
#include "tool/launch_options.h"
#include "tool/library_enumeration.h"
#include "tool/tool_paths.h"

using namespace fdtest;

namespace {

// Collects the texts in index order, so comparing with an expected list checks order as well as
// content; an empty box gives an empty list.
QStringList Items(QComboBox *box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// The record starts as EmptyPortConfiguration(), so if the call by name fails it comes back empty
// and the EXPECT records the failure; DirectConnection runs getPortPara at once on the test's
// thread and writes its return value into `port`.
VqIOPortConfiguration PortParameters(Widget &window) {
  VqIOPortConfiguration port = EmptyPortConfiguration();
  EXPECT_TRUE(QMetaObject::invokeMethod(&window, "getPortPara", Qt::DirectConnection,
                                        Q_RETURN_ARG(VqIOPortConfiguration, port)));
  return port;
}

// Each name is checked for overlap against every name before it, so a name added here is compared
// with all the others: 15 names give 105 pairs.
const char *const kLeafControls[] = {
    "rbCom",      "cbxComPort",          "labelStartBaudrate", "cbxComStartBaudrate", "labelUpdateBaudrate",
    "cbxComUpdateBaudrate", "rbNet",     "cbxNetAddress",      "lineEditNetPort",     "btnSearchNetPrinter",
    "rbUsb",      "cbxUsbPort",          "btnSelectProgram",   "lineEditProgram",     "btnUpdateProgram",
};

}  // namespace

TEST_F(WindowForm, FirstStartShowsTheDefaults) {
  // A fresh settings folder means the values seen are the window's own defaults, not ones saved by
  // an earlier test.
  ConfigFolder config;
  Widget window;
  EXPECT_TRUE(Control<QRadioButton>(window, "rbUsb")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(window, "rbCom")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(window, "rbNet")->isChecked());
  auto *start = Control<QComboBox>(window, "cbxComStartBaudrate");
  auto *update = Control<QComboBox>(window, "cbxComUpdateBaudrate");
  EXPECT_EQ(start->currentText(), "9600");
  EXPECT_EQ(update->currentText(), "115200");
  const QStringList rates = {"1200",   "2400",   "4800",   "9600",   "19200",  "38400",   "57600",
                             "115200", "230400", "256000", "500000", "750000", "1125000", "1500000"};
  EXPECT_EQ(Items(start), rates);
  // The update list is the start list from "9600" on: mid(3) drops 1200, 2400 and 4800.
  EXPECT_EQ(Items(update), rates.mid(3));
  EXPECT_EQ(Control<QLineEdit>(window, "lineEditNetPort")->text(), "5100");
  EXPECT_TRUE(Control<QLineEdit>(window, "lineEditProgram")->text().isEmpty());
  EXPECT_TRUE(Control<QLabel>(window, "labelInfo")->text().isEmpty());
  EXPECT_EQ(window.windowTitle(), "Flashdesk-1.0.1.20220209_zh_CN");
}

// Chinese locales get the window's own (Chinese) texts, every other locale
// the English catalogue.
TEST_F(WindowForm, TextsFollowTheLocale) {
  // Declared before any window, so the settings folder is in place when each window is built and
  // outlives it.
  ConfigFolder config;
  struct Case {
    const char *locale;
    QString catalogue, portTitle, updateButton;
  } cases[] = {
      {"en_US", ":/translations/app_en_US.qm", "PORT", "Update Program"},
      {"de_DE", ":/translations/app_en_US.qm", "PORT", "Update Program"},
      {"C", ":/translations/app_en_US.qm", "PORT", "Update Program"},
      {"zh_CN", ":/translations/app_zh_CN.qm", QString::fromUtf8("端口"), QString::fromUtf8("更新程序")},
      {"zh_TW", ":/translations/app_zh_CN.qm", QString::fromUtf8("端口"), QString::fromUtf8("更新程序")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.locale);
    // The choice of catalogue is checked apart from loading it: "de_DE" and "C" fall back to
    // English, and "zh_TW" gets the zh_CN catalogue.
    EXPECT_EQ(CatalogueFor(QLocale(c.locale)), c.catalogue);
    // Made inside the loop, so each locale's translator is removed at the end of its turn and the
    // next window sees only its own; the window is built after it so its texts are translated from
    // the start.
    Catalogue catalogue{QLocale(c.locale)};
    ASSERT_TRUE(catalogue.Loaded());
    Widget window;
    EXPECT_EQ(Control<QGroupBox>(window, "groupBoxPort")->title(), c.portTitle);
    EXPECT_EQ(Control<QPushButton>(window, "btnUpdateProgram")->text(), c.updateButton);
  }
  // The loop's catalogues are all gone by now, so English is installed again for the remaining
  // texts.
  Catalogue english{QLocale("en_US")};
  Widget window;
  EXPECT_EQ(Control<QLabel>(window, "labelStartBaudrate")->text(), "Start Baudrate");
  EXPECT_EQ(Control<QLabel>(window, "labelUpdateBaudrate")->text(), "Update Baudrate");
  EXPECT_EQ(Control<QPushButton>(window, "btnSearchNetPrinter")->text(), "Search");
  EXPECT_EQ(Control<QGroupBox>(window, "groupBoxProgram")->title(), "Program");
  EXPECT_EQ(Control<QPushButton>(window, "btnSelectProgram")->text(), "Select Program");
}

// Every control is on screen, inside the window, clear of the others and
// tall enough to hit.
TEST_F(WindowForm, EveryControlIsShownInItsPlace) {
  ConfigFolder config;
  Catalogue english{QLocale("en_US")};
  Widget window;
  window.show();
  // Waiting until the window is exposed lets the layout settle, so the positions read below are
  // final.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QVector<QRect> placed;
  for (const char *name : kLeafControls) {
    SCOPED_TRACE(name);
    QWidget *control = Control<QWidget>(window, name);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    // mapTo gives each control's origin in window coordinates, so controls nested inside group
    // boxes are compared in one system.
    const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window.rect().contains(at));
    for (const QRect &other : placed) EXPECT_FALSE(at.intersects(other));
    placed << at;
    // Labels and radio buttons are exempt from the 25-pixel minimum height.
    if (!qobject_cast<QLabel *>(control) && !qobject_cast<QRadioButton *>(control)) {
      EXPECT_GE(at.height(), 25);
    }
  }
  // An address and a device path fit their fields.
  auto *address = Control<QComboBox>(window, "cbxNetAddress");
  // The widest dotted IPv4 address is the worst case, measured against the inner line edit rather
  // than the whole combo box.
  EXPECT_GE(address->lineEdit()->width(), address->fontMetrics().horizontalAdvance("255.255.255.255"));
  auto *serial = Control<QComboBox>(window, "cbxComPort");
  EXPECT_GT(serial->width(), serial->fontMetrics().horizontalAdvance("/dev/ttyUSB0"));
}

TEST_F(WindowForm, MessagesShowTheirTimeOfDay) {
  ConfigFolder config;
  Widget window;
  auto *label = Control<QLabel>(window, "labelInfo");
  // The slot is invoked by name and runs synchronously, so the label already holds the text when
  // it is read.
  ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onMessage", Qt::DirectConnection, Q_ARG(QString, "Opening Port")));
  const QString shown = label->text();
  // The whole label must be the time as HH:MM:SS.mmm, one space, then the message.
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d Opening Port$").match(shown).hasMatch()) << shown.toStdString();
}

TEST_F(WindowForm, PortRecordFollowsTheChosenPort) {
  ConfigFolder config;
  Widget window;
  auto *rbCom = Control<QRadioButton>(window, "rbCom");
  auto *rbNet = Control<QRadioButton>(window, "rbNet");
  auto *rbUsb = Control<QRadioButton>(window, "rbUsb");
  auto *address = Control<QComboBox>(window, "cbxNetAddress");
  auto *netPort = Control<QLineEdit>(window, "lineEditNetPort");

  // The record is expected to be serial here, although the test never checks rbCom itself.
  window.addSerialPort("/dev/ttyUSB0");
  Control<QComboBox>(window, "cbxComStartBaudrate")->setCurrentText("57600");
  // The baud rate comes from the start-rate box (57600), not the update box; the data bits, parity
  // and stop bits are fixed at 8, 0 and 0.
  VqIOPortConfiguration com = PortParameters(window);
  EXPECT_EQ(com.portType, kPortSerial);
  EXPECT_STREQ(com.serialPortName, "/dev/ttyUSB0");
  EXPECT_STREQ(com.description, "/dev/ttyUSB0");
  EXPECT_EQ(com.baudRate, 57600);
  EXPECT_EQ(com.dataBits, 8);
  EXPECT_EQ(com.parity, 0);
  EXPECT_EQ(com.stopBits, 0);

  struct NetCase {
    QString address, port;
    const char *wantAddress;
    int wantPort;
    const char *wantDescription;
  } net[] = {
      {"127.0.0.1", "5100", "127.0.0.1", 5100, "127.0.0.1:5100"},
      {" 127.0.0.2 ", "9100", "127.0.0.2", 9100, "127.0.0.2:9100"},
      {"127.0.0.1", "51x", "127.0.0.1", 0, "127.0.0.1:0"},  // not a number: 0
  };
  // Checked once; each case then overwrites both the address and the port field.
  rbNet->setChecked(true);
  for (const NetCase &c : net) {
    // In the second case the surrounding spaces are dropped; in the third, "51x" gives port 0 and
    // a description ending ":0".
    address->setEditText(c.address);
    netPort->setText(c.port);
    VqIOPortConfiguration port = PortParameters(window);
    EXPECT_EQ(port.portType, kPortNetwork);
    EXPECT_STREQ(port.networkAddress, c.wantAddress);
    EXPECT_EQ(port.networkPort, c.wantPort);
    EXPECT_STREQ(port.description, c.wantDescription);
  }
  // An address longer than the record holds is cut whole characters short.
  address->setEditText(QString(298, 'a') + QString::fromUtf8("é"));
  // In UTF-8 the text is 300 bytes; the expected field keeps the 298 'a' and neither byte of "é".
  VqIOPortConfiguration cut = PortParameters(window);
  EXPECT_EQ(std::string(cut.networkAddress), std::string(298, 'a'));

  rbUsb->setChecked(true);
  EXPECT_EQ(PortParameters(window).portType, kPortUsb);

  // With no port chosen the record stays empty, and opening it fails.
  rbUsb->setAutoExclusive(false);
  // Auto-exclusivity is off first because Qt ignores unchecking the checked button of an
  // auto-exclusive group.
  rbUsb->setChecked(false);
  ASSERT_FALSE(rbCom->isChecked() || rbNet->isChecked() || rbUsb->isChecked());
  VqIOPortConfiguration none = PortParameters(window);
  VqIOPortConfiguration zero = EmptyPortConfiguration();
  // memcmp compares every byte, padding included, so it passes only when no field was written.
  EXPECT_EQ(std::memcmp(&none, &zero, sizeof none), 0);
}

// A serial device given on the command line (a pseudo-terminal the system
// does not list) survives the refill that pressing the list does.
TEST_F(WindowForm, AddedSerialPortSurvivesARefill) {
  ConfigFolder config;
  Widget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto *list = Control<QComboBox>(window, "cbxComPort");
  window.addSerialPort("/dev/pts/77");
  // Clicking opens the popup, which refills the list; the added pseudo-terminal must still be
  // there and selected afterwards.
  QTest::mouseClick(list, Qt::LeftButton);
  EXPECT_TRUE(Items(list).contains("/dev/pts/77"));
  EXPECT_EQ(list->currentText(), "/dev/pts/77");
  // Closing the popup keeps it from staying open while the window is destroyed.
  list->hidePopup();
}

TEST(ToolPaths, FirmwarePathsAreKeptRelativeToTheProgram) {
  struct Case {
    QString program, chosen, stored;
  } cases[] = {
      {"/opt/tools/flashdesk", "/opt/tools/fw/app.bin", "fw/app.bin"},
      {"/opt/tools/flashdesk", "/opt/fw/app.bin", "../fw/app.bin"},
      {"/opt/tools/flashdesk", "/srv/fw/app.bin", "../../srv/fw/app.bin"},
      {"/opt/tools/flashdesk", "/opt/tools/app.bin", "app.bin"},
      {"/usr/bin/flashdesk", "/home/u/fw v2/app.bin", "../../home/u/fw v2/app.bin"},
      {"", "/opt/fw/app.bin", "/opt/fw/app.bin"},  // no program path: as chosen
      {"/opt/tools/flashdesk", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    EXPECT_EQ(RelativeToProgram(c.program, c.chosen), c.stored);
    // The round trip needs a program folder, so the case with an empty program path only checks
    // that the chosen path is kept as it is.
    if (!c.program.isEmpty()) {
      // QFileInfo(...).path() gives the folder, e.g. "/opt/tools", against which "../fw/app.bin"
      // resolves to "/opt/fw/app.bin".
      EXPECT_EQ(ResolveAgainstProgram(QFileInfo(c.program).path(), c.stored), c.chosen);
    }
  }
  // More ".." than folders stops at the root; absolute and empty names stay.
  EXPECT_EQ(ResolveAgainstProgram("/opt", "../../../fw.bin"), "/fw.bin");
  EXPECT_EQ(ResolveAgainstProgram("/", "fw.bin"), "/fw.bin");
  EXPECT_EQ(ResolveAgainstProgram("/opt/tools", "/abs/fw.bin"), "/abs/fw.bin");
  EXPECT_EQ(ResolveAgainstProgram("/opt/tools", ""), "");
}

TEST(PortList, NamesAreReadWithinTheBuffer) {
  struct Case {
    std::string bytes;
    QStringList names;
  } cases[] = {
      {std::string("/dev/ttyS0\0/dev/ttyUSB0\0\0", 25), {"/dev/ttyS0", "/dev/ttyUSB0"}},
      {std::string("\0", 1), {}},
      {std::string("/dev/ttyS0\0/dev/tty", 19), {"/dev/ttyS0"}},  // last name cut off: dropped
      {std::string("/dev/ttyS0", 10), {}},
      {std::string(), {}},
  };
  // The names are NUL-terminated and the size bounds the scan: in the 19-byte case "/dev/tty" has
  // no terminator before the end and is dropped, and 10 bytes of "/dev/ttyS0" with no NUL give
  // nothing.
  for (const Case &c : cases) EXPECT_EQ(ParsePortList(c.bytes.data(), c.bytes.size()), c.names);
  // A null buffer gives an empty list even when a nonzero size is passed.
  EXPECT_TRUE(ParsePortList(nullptr, 100).isEmpty());
}

TEST(LaunchOptions, PointTheWindowAtAPrinter) {
  struct Case {
    QStringList arguments;
    bool ok;
    QString address;
    int port;
    QString serial;
  } cases[] = {
      {{"--net", "127.0.0.1:5200"}, true, "127.0.0.1", 5200, ""},
      {{"--net", "127.0.0.1"}, true, "127.0.0.1", 0, ""},
      {{"--serial", "/dev/pts/3", "--net=127.0.0.1:5100"}, true, "127.0.0.1", 5100, "/dev/pts/3"},
      {{"--net", "127.0.0.1:0"}, false, "", 0, ""},
      {{"--net", "127.0.0.1:65536"}, false, "", 0, ""},
      {{"--net", "127.0.0.1:x"}, false, "", 0, ""},
      {{"--net", ":5100"}, false, "", 0, ""},
      {{"--bogus"}, false, "", 0, ""},
      {{"firmware.bin"}, false, "", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    LaunchOptions options;
    QString error;
    // "flashdesk" is put in front to stand as the program name, so only the arguments after it are
    // parsed.
    EXPECT_EQ(ParseLaunchOptions(QStringList{"flashdesk"} + c.arguments, &options, &error), c.ok);
    // An error text is set exactly when parsing fails: port 0, 65536, "x", an empty host, an
    // unknown option and a bare file name all fail, while a missing port is accepted as 0.
    EXPECT_EQ(error.isEmpty(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(options.netAddress, c.address);
    EXPECT_EQ(options.netPort, c.port);
    EXPECT_EQ(options.serialDevice, c.serial);
  }
  LaunchOptions options;
  QString error;
  ASSERT_TRUE(ParseLaunchOptions({"flashdesk", "--program", "fw.bin"}, &options, &error));
  // "--program" is resolved against the current folder into an absolute path.
  EXPECT_EQ(options.program, QDir::current().absoluteFilePath("fw.bin"));
}
