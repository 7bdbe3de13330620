// Firmware updates started with the window's update button against the
// virtual printer: what the window shows, what reaches the printer, and
// what happens when the choice, the file or the printer is bad.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <optional>

#include "flashdesk_fixture.h"
#include "tool/tool_paths.h"

using namespace fdtest;
using rwtest::MaintenancePrinter;
using rwtest::WrittenLog;

namespace {

// These are the command codes of the packets the test reads back from the written log: a rate
// change, the begin and finish of a program, and program data.
constexpr uint16_t kCmdBaudRate = 0x2B, kCmdBeginFinish = 0x2F, kCmdData = 0x2E;
// The message must be the whole line with two-digit minutes and seconds, for example "Update
// Success Used Time 00:03".
const QRegularExpression kUsedTime("^Update Success Used Time \\d\\d:\\d\\d$");

// Form fills in the window's controls by object name and reads back the state of the window.
struct Form {
  Widget &window;
  void Network(const QString &address, const QString &port) {
    Control<QRadioButton>(window, "rbNet")->setChecked(true);
    Control<QComboBox>(window, "cbxNetAddress")->setEditText(address);
    Control<QLineEdit>(window, "lineEditNetPort")->setText(port);
  }
  void Serial(const QString &device, const QString &start, const QString &update) {
    window.addSerialPort(device);
    Control<QComboBox>(window, "cbxComStartBaudrate")->setCurrentText(start);
    Control<QComboBox>(window, "cbxComUpdateBaudrate")->setCurrentText(update);
  }
  void Program(const QString &path) { Control<QLineEdit>(window, "lineEditProgram")->setText(path); }
  // The form counts as given back only when both the port group and the program group are enabled
  // again.
  bool Idle() const {
    return Control<QGroupBox>(window, "groupBoxPort")->isEnabled() &&
           Control<QGroupBox>(window, "groupBoxProgram")->isEnabled();
  }
  QString Shown() const { return Control<QLabel>(window, "labelInfo")->text(); }
  // Right after the click both groups must already be disabled; this is checked on every press.
  void PressUpdate() {
    QTest::mouseClick(Control<QPushButton>(window, "btnUpdateProgram"), Qt::LeftButton);
    EXPECT_FALSE(Idle());  // no second update while this one runs
  }
};

// A firmware file, and its name relative to the program as the window
// stores it.
struct Firmware {
  // absolute is where the bytes are written; stored is the same file relative to the running
  // program, the form in which the window keeps it.
  QString absolute, stored;
  Bytes bytes;
  Firmware(const QString &path, size_t size) : absolute(path), bytes(rwtest::Program(size, 0x3D)) {
    QDir().mkpath(QFileInfo(absolute).path());
    WriteBytes(absolute, bytes);
    // For a file under the program's own folder this gives a path such as
    // "firmware/printer-2.1.bin", which the first update test asserts.
    stored = RelativeToProgram(QCoreApplication::applicationFilePath(), absolute);
  }
};

// The printer's UDP port is turned into text for the port line edit.
QString PortText(const MaintenancePrinter &printer) { return QString::number(printer.Port("udp")); }

}  // namespace

// The picture of the window in the README (docs/flashdesk.png) is the one
// this test takes once the update is done.
TEST_F(WindowUpdate, OverUdpTheImageArrivesWhole) {
  const QString out = TempPath("udp-received.bin");
  MaintenancePrinter printer({"--program-out", out.toStdString()});
  ASSERT_TRUE(printer.Ready());
  ConfigFolder config;
  Catalogue english{QLocale("en_US")};
  Widget window;
  WorkerLog log(window.controller().worker());
  WrittenLog written;
  Form form{window};
  // 3000 bytes do not fill a whole number of 256-byte data packets, so the last data packet is a
  // short one.
  Firmware firmware(QCoreApplication::applicationDirPath() + "/firmware/printer-2.1.bin", 3000);
  ASSERT_EQ(firmware.stored, "firmware/printer-2.1.bin");
  form.Network("127.0.0.1", PortText(printer));
  form.Program(firmware.stored);
  window.show();
  form.PressUpdate();
  ASSERT_TRUE(log.WaitFinished());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Idle(); }, 5000));
  // The screenshot is taken only after the form is idle again, so it shows the final success
  // message.
  EXPECT_TRUE(window.grab().save(QString(ROLLWISE_BINARY_DIR) + "/flashdesk.png"));

  const QString where = "127.0.0.1:" + PortText(printer);
  QStringList expected = {"Opening Port ... " + where, "Open Port Success " + where};
  // The progress lines expected for this file name and a 3000-byte image come between the port
  // messages and "Download Success".
  expected += ProgressOf(QFileInfo(firmware.absolute).fileName() + "...", 3000);
  expected << "Download Success";
  // The log holds exactly one message more than expected: the last line, which gives the time
  // used.
  ASSERT_EQ(log.messages.size(), expected.size() + 1) << log.messages.join('\n').toStdString();
  EXPECT_EQ(log.messages.mid(0, expected.size()), expected);
  EXPECT_TRUE(kUsedTime.match(log.messages.back()).hasMatch()) << log.messages.back().toStdString();
  EXPECT_TRUE(form.Shown().endsWith(log.messages.back()));
  EXPECT_EQ(rwtest::ReadFile(out.toStdString()), firmware.bytes);

  // Begin, the data in order, finish; no rate change on a network port.
  const auto packets = written.Packets();
  // 3000 bytes in 256-byte pieces need 12 data packets (11 full ones make 2816 bytes, and a 12th
  // carries the last 184). The begin and finish packets bring the total to 14.
  ASSERT_EQ(packets.size(), 2u + 12u);
  EXPECT_EQ(packets.front().cmd, kCmdBeginFinish);
  EXPECT_EQ(packets.front().para, 0u);
  for (size_t i = 1; i + 1 < packets.size(); ++i) {
    EXPECT_EQ(packets[i].cmd, kCmdData);
    // Each data packet's para is its byte offset, so data packet 1 starts at 0 and data packet 12
    // at 256 × 11 = 2816.
    EXPECT_EQ(packets[i].para, 256u * (i - 1));
  }
  EXPECT_EQ(packets.back().cmd, kCmdBeginFinish);
  // The finish packet sets para to all ones, while the begin packet at the front has 0.
  EXPECT_EQ(packets.back().para, 0xFFFFFFFFu);
}

// Over a serial line the rate goes up for the transfer when the update rate
// is higher, and the update carries on at the start rate when the printer
// ignores the change.
TEST_F(WindowUpdate, OverASerialLineWithItsRateChange) {
  // Each case gives the printer's extra options, the two rates chosen in the window, and the rate
  // messages expected between opening the port and the progress lines.
  struct Case {
    const char *name;
    std::vector<std::string> printerArgs;
    QString start, update;
    QStringList rateMessages;
  } cases[] = {
      {"raised",
       {"--baud", "9600"},
       "9600",
       "115200",
       {"Changing Device Baudrate To 115200", "Change Device Baudrate To 115200 Success",
        "Set Local Baudrate To 115200 Success"}},
      {"printer ignores the change",
       {"--baud", "9600", "--ignore", "0x2B"},
       "9600",
       "115200",
       {"Changing Device Baudrate To 115200", "Change Device Baudrate To 115200 Failed"}},
      {"update rate not higher", {"--baud", "115200"}, "115200", "115200", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = TempPath("pty-received.bin");
    // The printer serves a pseudo-terminal in place of a network port; each case's own options are
    // added after these.
    std::vector<std::string> args = {"--pty", "--pace", "--program-out", out.toStdString()};
    args.insert(args.end(), c.printerArgs.begin(), c.printerArgs.end());
    MaintenancePrinter printer(args);
    ASSERT_TRUE(printer.Ready());
    const QString device = QString::fromStdString(printer.PtyPath());
    ConfigFolder config;
    Widget window;
    WorkerLog log(window.controller().worker());
    WrittenLog written;
    Form form{window};
    Firmware firmware(TempPath("pty-fw.bin"), 1000);
    form.Serial(device, c.start, c.update);
    form.Program(firmware.absolute);
    form.PressUpdate();
    ASSERT_TRUE(log.WaitFinished());

    // The rate messages, if a case has any, come right after the port is opened and before any
    // progress line.
    QStringList expected = QStringList{"Opening Port ... " + device, "Open Port Success " + device} + c.rateMessages;
    expected += ProgressOf(QFileInfo(firmware.absolute).fileName() + "...", 1000);
    expected << "Download Success";
    ASSERT_EQ(log.messages.size(), expected.size() + 1) << log.messages.join('\n').toStdString();
    EXPECT_EQ(log.messages.mid(0, expected.size()), expected);
    EXPECT_TRUE(kUsedTime.match(log.messages.back()).hasMatch());
    EXPECT_EQ(rwtest::ReadFile(out.toStdString()), firmware.bytes);
    // A rate packet is sent once when the update rate is higher than the start rate, whether or
    // not the printer takes it; none is sent when the two rates are equal.
    EXPECT_EQ(written.Packets(kCmdBaudRate).size(), c.rateMessages.isEmpty() ? 0u : 1u);
  }
}

// Bad choices end the update before anything is sent, with a message that
// says what was wrong, and give the form back.
TEST_F(WindowUpdate, BadChoicesSayWhatIsWrongAndSendNothing) {
  MaintenancePrinter printer;
  ASSERT_TRUE(printer.Ready());
  const QString port = PortText(printer);
  // Each bad program file is made once, before the cases run: a folder, a FIFO, a large sparse
  // file, a file with no permissions and a good 300-byte image for the cases about the port.
  const QString folder = QFileInfo(TempPath("fw-folder")).filePath();
  QDir().mkpath(folder);
  const QString fifo = TempPath("fw.fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString huge = TempPath("fw-huge.bin");
  WriteBytes(huge, {1});
  // (256 << 20) + 1 is one byte over 256 MiB, the smallest size that the size limit must refuse.
  ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), (off_t{256} << 20) + 1), 0);
  const QString locked = TempPath("fw-locked.bin");
  WriteBytes(locked, {1, 2, 3});
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
  const QString good = TempPath("fw-good.bin");
  WriteBytes(good, rwtest::Program(300));

  struct Case {
    const char *name;
    std::function<void(Form &)> choose;
    QString message;  // the last one shown
    bool unprivileged = false;
  } cases[] = {
      {"no program", [&](Form &f) { f.Network("127.0.0.1", port), f.Program(""); },
       "Unable Open File : no file chosen"},
      {"a folder", [&](Form &f) { f.Network("127.0.0.1", port), f.Program(folder); },
       "Unable Open File " + folder + ": is a directory"},
      {"a FIFO", [&](Form &f) { f.Network("127.0.0.1", port), f.Program(fifo); },
       "Unable Open File " + fifo + ": is a pipe, not a file"},
      {"over 256 MiB", [&](Form &f) { f.Network("127.0.0.1", port), f.Program(huge); },
       "Unable Open File " + huge + ": is larger than 256 MiB"},
      {"no read permission", [&](Form &f) { f.Network("127.0.0.1", port), f.Program(locked); },
       "Unable Open File " + locked + ": Permission denied", true},
      {"missing", [&](Form &f) { f.Network("127.0.0.1", port), f.Program(good + ".gone"); },
       "Unable Open File " + good + ".gone: No such file or directory"},
      {"address not parsed", [&](Form &f) { f.Network("300.1.2.3", port), f.Program(good); },
       "Open Port Failed 300.1.2.3:" + port + ": \"300.1.2.3\" is not an IPv4 address"},
      {"host name", [&](Form &f) { f.Network("printer.invalid", port), f.Program(good); },
       "Open Port Failed printer.invalid:" + port + ": \"printer.invalid\" is not an IPv4 address"},
      {"no address", [&](Form &f) { f.Network("", port), f.Program(good); },
       "Open Port Failed :" + port + ": \"\" is not an IPv4 address"},
      {"port out of range", [&](Form &f) { f.Network("127.0.0.1", "70000"), f.Program(good); },
       "Open Port Failed 127.0.0.1:70000: port 70000 is not 1 to 65535"},
      {"missing serial device", [&](Form &f) { f.Serial("/dev/rollwise-none", "9600", "9600"), f.Program(good); },
       "Open Port Failed /dev/rollwise-none"},
      {"no port chosen",
       [&](Form &f) {
         // A checked auto-exclusive radio button cannot be unchecked by itself, so auto-exclusive
         // is turned off first; this leaves the window with no port button checked.
         auto *usb = Control<QRadioButton>(f.window, "rbUsb");
         usb->setAutoExclusive(false);
         usb->setChecked(false);
         f.Program(good);
       },
       "Open Port Failed : no port chosen"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder config;
    Widget window;
    WorkerLog log(window.controller().worker());
    WrittenLog written;
    Form form{window};
    c.choose(form);
    // Files are read on the work thread: that is where rights are dropped.
    WorkObject *worker = window.controller().worker();
    // A blocking queued call runs the lambda on the worker's thread and waits for it. Rights are
    // dropped there before the click and restored only after the worker has finished.
    std::optional<UnprivilegedFiles> asNobody;
    if (c.unprivileged)
      QMetaObject::invokeMethod(worker, [&] { asNobody.emplace(); }, Qt::BlockingQueuedConnection);
    form.PressUpdate();
    ASSERT_TRUE(log.WaitFinished());
    if (c.unprivileged) QMetaObject::invokeMethod(worker, [&] { asNobody.reset(); }, Qt::BlockingQueuedConnection);
    // Each case must give the form back, even though it fails before anything is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Idle(); }, 5000));
    ASSERT_FALSE(log.messages.isEmpty());
    EXPECT_EQ(log.messages.back(), c.message);
    EXPECT_TRUE(form.Shown().endsWith(c.message));
    // An empty raw log shows that none of these failures put a single byte on the wire.
    EXPECT_TRUE(written.Raw().empty());
  }
}

// A printer that goes away in the middle: the window says the update
// failed, never that it succeeded, keeps running its event loop and gives
// the form back.
TEST_F(WindowUpdate, APrinterThatDisappearsFailsTheUpdate) {
  const QString out = TempPath("gone-received.bin");
  auto printer = std::make_unique<MaintenancePrinter>(
      std::vector<std::string>{"--pty", "--pace", "--baud", "9600", "--program-out", out.toStdString()});
  ASSERT_TRUE(printer->Ready());
  const QString device = QString::fromStdString(printer->PtyPath());
  ConfigFolder config;
  Widget window;
  WorkerLog log(window.controller().worker());
  Form form{window};
  // 20000 bytes at 9600 baud keep the transfer going long enough for the printer to be removed in
  // the middle.
  Firmware firmware(TempPath("gone-fw.bin"), 20000);  // some 20 s at 9600 baud
  form.Serial(device, "9600", "9600");
  form.Program(firmware.absolute);
  // The timer counts event-loop turns on the main thread every 10 ms; more than 10 ticks shows the
  // window stayed responsive while the update failed.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  form.PressUpdate();
  // 2.56% of 20000 bytes is 512 bytes, two full data packets, so the printer is removed only after
  // the transfer has really started.
  ASSERT_TRUE(log.WaitForMessage(QFileInfo(firmware.absolute).fileName() + "...2.56%"));
  printer.reset();
  ASSERT_TRUE(log.WaitFinished());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Idle(); }, 5000));
  EXPECT_FALSE(log.Has("Update Success"));
  EXPECT_FALSE(log.Has("Download Success"));
  EXPECT_TRUE(log.messages.back().startsWith("Update Failed: ")) << log.messages.back().toStdString();
  EXPECT_TRUE(form.Shown().contains("Update Failed: "));
  EXPECT_GT(ticks, 10);
  // No output file means the printer never received a finished program.
  EXPECT_FALSE(QFileInfo::exists(out));
}

// Closing the window during an update ends it: the work thread stops, the
// printer gets nothing more and never a finished program.
TEST_F(WindowUpdate, ClosingTheWindowEndsTheUpdate) {
  const QString out = TempPath("closed-received.bin");
  MaintenancePrinter printer({"--program-out", out.toStdString(), "--delay", "20"});
  ASSERT_TRUE(printer.Ready());
  ConfigFolder config;
  WrittenLog written;
  QStringList messages;
  {
    Widget window;
    WorkerLog log(window.controller().worker());
    Form form{window};
    // 64 KiB is enough data that the close comes long before the end; 1.17% is reached after 768
    // bytes, three data packets.
    Firmware firmware(TempPath("closed-fw.bin"), 64 * 1024);
    form.Network("127.0.0.1", PortText(printer));
    form.Program(firmware.absolute);
    window.show();
    form.PressUpdate();
    ASSERT_TRUE(log.WaitForMessage(QFileInfo(firmware.absolute).fileName() + "...1.17%"));
    window.close();
    // The messages are copied before the block ends, because the log goes away with the window.
    messages = log.messages;
  }
  // The packet count taken after the window is gone must stay the same through a 300 ms wait,
  // showing the worker has stopped sending.
  const size_t sent = written.Packets().size();
  QTest::qWait(300);
  EXPECT_EQ(written.Packets().size(), sent);
  EXPECT_TRUE(written.Packets(kCmdBeginFinish).size() == 1u);  // the begin, never a finish
  EXPECT_FALSE(messages.join('\n').contains("Update Success"));
  EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(WindowSearch, PressingSearchWhileASearchRunsDoesNothing) {
  ConfigFolder config;
  // The search runs while the window is being built, so it is already running before any check.
  Widget window;  // searches at once
  auto *search = Control<QPushButton>(window, "btnSearchNetPrinter");
  auto *address = Control<QComboBox>(window, "cbxNetAddress");
  ASSERT_TRUE(window.discoverThread().isRunning());
  EXPECT_FALSE(search->isEnabled());
  // A second search would start by clearing the found addresses.
  address->addItem("127.0.0.1");
  // The button is disabled, so the slot is called directly, as if the click had got through.
  ASSERT_TRUE(QMetaObject::invokeMethod(&window, "on_btnSearchNetPrinter_clicked", Qt::DirectConnection));
  // The list still holds one item, so the slot returned without starting a search.
  EXPECT_EQ(address->count(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return search->isEnabled(); }, 10000));
  EXPECT_FALSE(window.discoverThread().isRunning());
}

// Every round of the search hears the printer again, on both queries; the
// list still names it once, its name after its address.
TEST_F(WindowSearch, APrinterFoundIsListedOnceWithItsNameAfterItsAddress) {
  ConfigFolder config;
  // The virtual printer answers on both discovery ports, so each round hears it twice.
  rwtest::VPrinterProcess printer({"--discovery", "0.0.0.0:3289", "--str-discovery", "0.0.0.0:22222", "--mac",
                                   "02-00-00-00-00-0A", "--name", "Kitchen"});
  ASSERT_TRUE(printer.Ready());
  Widget window;  // searches at once
  auto *search = Control<QPushButton>(window, "btnSearchNetPrinter");
  auto *address = Control<QComboBox>(window, "cbxNetAddress");
  // The button is enabled again only when the search ends, so the list is complete before it is
  // read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return search->isEnabled(); }, 10000));
  QStringList listed;
  for (int i = 0; i < address->count(); ++i) listed << address->itemText(i);
  // Only one entry for the address should appear, followed by the printer's name as a separate
  // item.
  EXPECT_EQ(listed, (QStringList{"127.0.0.1", "Kitchen"}));
}
