// The worker's operations on their own, run on the test's thread against
// the virtual printer with short time-outs: flash reads, flash write lists,
// the packet size query, the small operations and lost printers.
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <thread>

#include "flashdesk_fixture.h"

using namespace fdtest;
using rwtest::MaintenancePrinter;
using rwtest::WrittenLog;

namespace {

// Command codes the tests send. The printer's --ignore option takes the same numbers, so --ignore
// 0x2C silences kCmdReadFlash and --ignore 0xFD silences kCmdClear. kCmdTakenSilently is a command
// the printer takes without answering.
constexpr uint16_t kCmdReadFlash = 0x2C, kCmdClear = 0xFD, kCmdTakenSilently = 0x61;

// A network port aimed at the printer's UDP service on loopback. Its description "printer" is what
// the open messages name, as in "Opening Port ... printer".
VqIOPortConfiguration Udp(const MaintenancePrinter &printer) {
  VqIOPortConfiguration port = EmptyPortConfiguration();
  port.portType = kPortNetwork;
  SetText(port.networkAddress, "127.0.0.1");
  port.networkPort = printer.Port("udp");
  SetText(port.description, "printer");
  return port;
}

// The window's parameters with replies given up on quickly.
VqProtoParameters Quick(uint32_t recvtimeout = 200, uint32_t attempts = 2) {
  // Only recvtimeout and pktmaxretry vary between tests. The 256-byte pktsize sets the rounds the
  // tests count: 600 bytes take 256 + 256 + 88.
  VqProtoParameters proto;
  proto.baudrate = 115200;
  proto.sendhead = 0xFF;
  proto.pktcount = 1;
  proto.pktsize = 256;
  proto.sendtimeout = 1000;
  proto.recvtimeout = recvtimeout;
  proto.pktmaxretry = attempts;
  return proto;
}

// A write record whose data is size copies of 0x5A; name is what the progress and result messages
// show.
VqWriteFlashParameters Record(uint16_t cmd, uint32_t para, int size, const char *name) {
  VqWriteFlashParameters record;
  record.cmd = cmd;
  record.para = para;
  record.fileName = name;
  record.data = QByteArray(size, '\x5A');
  return record;
}

}  // namespace

TEST(Worker, FlashReadOf600BytesTakesThreeRounds) {
  const std::string flashPath = rwtest::TempFile("fd_flash.bin");
  const Bytes flash = rwtest::Program(4096, 0x44);
  rwtest::WriteFile(flashPath, flash);
  MaintenancePrinter printer({"--flash", flashPath});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  WorkObject worker;
  WorkerLog log(&worker);
  VqReadFlashParameters read;
  read.cmd = kCmdReadFlash;
  read.para = 0x100;
  // 600 bytes from offset 0x100 in packets of 256. The rounds start at 0, 256 and 512 bytes,
  // reported as 0/600 = 0.00%, 256/600 = 42.67% and 512/600 = 85.33%.
  read.data_length = 600;
  worker.doReadFlash(Udp(printer), Quick(), read);

  ASSERT_EQ(log.finishedCount, 1);
  EXPECT_TRUE(log.readOk);
  EXPECT_EQ(log.readBytes, QByteArray(reinterpret_cast<const char *>(flash.data()) + 0x100, 600));
  const QStringList expected = {"Opening Port ... printer", "Open Port Success printer", "Reading...0.00%",
                                "Reading...42.67%",         "Reading...85.33%",          "Read Success"};
  // The six fixed messages, plus a timed "Read Success Used Time" line whose time varies and is
  // checked only by its prefix.
  ASSERT_EQ(log.messages.size(), expected.size() + 1);
  EXPECT_EQ(log.messages.mid(0, expected.size()), expected);
  EXPECT_TRUE(log.messages.back().startsWith("Read Success Used Time 00:0"));
  // Each round asks at an offset one packet further on: 0x100, 0x200 and then 0x300.
  const auto requests = written.Packets(kCmdReadFlash);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].para, 0x100u);
  EXPECT_EQ(requests[1].para, 0x200u);
  EXPECT_EQ(requests[2].para, 0x300u);

  // A printer that does not answer reads: not a success.
  MaintenancePrinter silent({"--ignore", "0x2C"});
  ASSERT_TRUE(silent.Ready());
  // A log attached after the first run, so it collects only the messages of the second run.
  WorkerLog failed(&worker);
  // One attempt with a 100 ms time-out. The first request gets no reply, so the log ends at the
  // 0.00% message and no bytes are handed over.
  worker.doReadFlash(Udp(silent), Quick(100, 1), read);
  EXPECT_FALSE(failed.readOk);
  EXPECT_TRUE(failed.readBytes.isEmpty());
  EXPECT_EQ(failed.messages.back(), "Reading...0.00%");
}

// The printer takes the first record and never answers the second: the
// third is not sent and the list is not reported done.
TEST(Worker, AWriteListStopsAtTheRecordThatFails) {
  MaintenancePrinter printer;
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  WorkObject worker;
  WorkerLog log(&worker);
  // The 300-byte first record takes two rounds (0.00% and 256/300 = 85.33%). The second record is
  // never acknowledged, so after two attempts the list stops.
  worker.doWriteFlash(Udp(printer), Quick(100, 2),
                      {Record(kCmdClear, 0x0, 300, "/fw/first.bin"), Record(kCmdTakenSilently, 0x0, 10, "second.bin"),
                       Record(kCmdClear, 0x10000, 10, "third.bin")});
  ASSERT_EQ(log.finishedCount, 1);
  EXPECT_TRUE(log.Has("first.bin...0.00%"));
  EXPECT_TRUE(log.Has("first.bin...85.33%"));
  EXPECT_TRUE(log.Has("second.bin...0.00%"));
  EXPECT_FALSE(log.Has("third.bin"));
  EXPECT_FALSE(log.Has("All Download Success"));
  // filter matches substrings, so "All Download Success" would also count. A single hit shows that
  // neither the second record nor the whole list succeeded.
  EXPECT_EQ(log.messages.filter("Download Success").size(), 1);  // the first record's
  // No clear packet reached the third record's address 0x10000, so that record was never sent.
  for (const auto &p : written.Packets(kCmdClear)) EXPECT_LT(p.para, 0x10000u);

  // The same list without the failing record goes through.
  WorkerLog whole(&worker);
  // The same printer and worker take a second list, so the earlier failure leaves neither of them
  // unable to write again.
  worker.doWriteFlash(Udp(printer), Quick(100, 2),
                      {Record(kCmdClear, 0x0, 300, "first.bin"), Record(kCmdClear, 0x10000, 10, "third.bin")});
  EXPECT_TRUE(whole.messages.back().startsWith("All Download Success Used Time 00:0"));
}

TEST(Worker, PacketSizeComesFromTheCommunicationTestText) {
  struct Case {
    std::vector<std::string> printerArgs;
    int size;
  } cases[] = {
      {{"--firmware-text", "JX-80 v2.1 PaketSize:512"}, 512},
      {{"--firmware-text", "PaketSize:1024 usb"}, 1024},
      {{"--firmware-text", "JX-80 PaketSize:none"}, 0},
      {{"--firmware-text", "JX-80 v2.1"}, -1},
      {{"--ignore", "0x20"}, -1},  // no answer
  };
  // Each case gets its own printer and worker. The size is the number after "PaketSize:" in the
  // firmware text; a non-number there gives 0, and a missing field or no reply gives -1.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.printerArgs.back());
    MaintenancePrinter printer(c.printerArgs);
    ASSERT_TRUE(printer.Ready());
    WorkObject worker;
    // The port is opened first, because the packet size query takes no port of its own.
    ASSERT_TRUE(worker.doOpenPort(Udp(printer), Quick()));
    EXPECT_EQ(worker.doGetPacketSize(0xFF, 1000, 200), c.size);
  }
}

TEST(Worker, SmallOperationsReportTheirOutcome) {
  using Operation = void (WorkObject::*)(VqIOPortConfiguration, VqProtoParameters);
  struct Case {
    const char *name;
    Operation run;
    std::vector<std::string> printerArgs;
    QStringList messages;  // after the two open messages
  } cases[] = {
      {"communication test", &WorkObject::doCommunicationTest, {"--firmware-text", "JX-80 v2.1"},
       {"Communicating...", "Find Printer JX-80 v2.1"}},
      {"no answer", &WorkObject::doCommunicationTest, {"--ignore", "0x20"},
       {"Communicating...", "Communication Failed"}},
      {"clear parameters", &WorkObject::doClearParameters, {}, {"Clearing...", "Clear Successful"}},
      {"clear refused", &WorkObject::doClearParameters, {"--ignore", "0xFD"}, {"Clearing...", "Clear Failed"}},
      {"stop at boot", &WorkObject::doStopAtBoot, {"--boot-window", "20000"}, {"Sending a...", "Stoped at boot"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The stop-at-boot case only succeeds with a printer started with --boot-window 20000.
    MaintenancePrinter printer(c.printerArgs);
    ASSERT_TRUE(printer.Ready());
    WorkObject worker;
    WorkerLog log(&worker);
    (worker.*c.run)(Udp(printer), Quick());
    EXPECT_EQ(log.finishedCount, 1);
    // Each operation logs the two open messages first, then its own pair, and finishes exactly
    // once.
    EXPECT_EQ(log.messages, QStringList({"Opening Port ... printer", "Open Port Success printer"}) + c.messages);
  }
}

// Over UDP a vanished printer only stops answering: the update fails once
// the attempts are used up.
TEST(Worker, AVanishedNetworkPrinterFailsTheUpdate) {
  const QString out = TempPath("vanished-received.bin");
  // Held by unique_ptr so the message handler can destroy the printer in the middle of the update.
  auto printer = std::make_unique<MaintenancePrinter>(std::vector<std::string>{"--program-out", out.toStdString(), "--delay", "5"});
  ASSERT_TRUE(printer->Ready());
  const VqIOPortConfiguration port = Udp(*printer);
  const QString firmware = TempPath("vanished-fw.bin");
  WriteBytes(firmware, rwtest::Program(64 * 1024));
  WorkObject worker;
  WorkerLog log(&worker);
  // The printer goes once a few rounds went through.
  QObject::connect(&worker, &WorkObject::onMessage, [&](const QString &m) {
    // 1.17% is 768 of 65536 bytes, after three 256-byte packets. Resetting the printer from inside
    // the worker's own message stops every later reply.
    if (m == QFileInfo(firmware).fileName() + "...1.17%") printer.reset();
  });
  VqUpdateProgramParameters update;
  update.beginFinishCmd = 0x2F;
  update.dataCmd = 0x2E;
  update.fileName = firmware;
  // With Quick()'s two 200 ms attempts, the next packet goes unanswered and the update fails at
  // the percentage it reached.
  worker.doUpdateProgram(port, Quick(), update);
  ASSERT_EQ(log.finishedCount, 1);
  EXPECT_FALSE(log.Has("Update Success"));
  EXPECT_EQ(log.messages.back(), "Update Failed: the printer stopped acknowledging data at 1.17%");
  // The printer wrote no program file, because the update never finished.
  EXPECT_FALSE(QFileInfo::exists(out));
}

// What the window does when it closes, from another thread: a running
// update or a wait for a starting printer ends, and nothing new starts.
TEST(Worker, AbortFromAnotherThreadEndsTheOperation) {
  const QString out = TempPath("aborted-received.bin");
  MaintenancePrinter printer({"--program-out", out.toStdString(), "--delay", "10"});
  ASSERT_TRUE(printer.Ready());
  const QString firmware = TempPath("aborted-fw.bin");
  WriteBytes(firmware, rwtest::Program(64 * 1024));
  VqUpdateProgramParameters update;
  update.beginFinishCmd = 0x2F;
  update.dataCmd = 0x2E;
  update.fileName = firmware;
  {
    WorkObject worker;
    WorkerLog log(&worker);
    std::thread aborter;
    QObject::connect(&worker, &WorkObject::onMessage, [&](const QString &m) {
      // abort has to come from another thread, and this handler runs inside the worker's call on
      // the test's thread. So a new thread is started here and joined after doUpdateProgram
      // returns.
      if (m.endsWith("...1.17%")) aborter = std::thread([&] { worker.abort(); });
    });
    // Twenty 1000 ms attempts could hold one packet for 20 s, so without the abort the operation
    // would not end soon.
    worker.doUpdateProgram(Udp(printer), Quick(1000, 20), update);
    // The thread is joinable only if the 1.17% message arrived before the update ended.
    ASSERT_TRUE(aborter.joinable());
    aborter.join();
    EXPECT_EQ(log.finishedCount, 1);
    EXPECT_EQ(log.messages.back(), "Update Failed: canceled");
    EXPECT_FALSE(QFileInfo::exists(out));

    // The abort stays in force: a later operation fails at the open with "canceled".
    WorkerLog after(&worker);
    worker.doCommunicationTest(Udp(printer), Quick());
    EXPECT_EQ(after.messages, QStringList({"Opening Port ... printer", "Open Port Failed printer: canceled"}));
  }
  {
    // A printer that never starts: only the abort ends the wait.
    WorkObject worker;
    WorkerLog log(&worker);
    // Aborts after 300 ms. This printer has no boot window, so stopping at boot would otherwise
    // keep waiting.
    std::thread aborter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      worker.abort();
    });
    worker.doStopAtBoot(Udp(printer), Quick());
    aborter.join();
    EXPECT_EQ(log.finishedCount, 1);
    EXPECT_EQ(log.messages.back(), "Failed to stop at boot");
  }
}

// The board downloads gather their records in a fixed order, files read
// first (ini, program, flash fonts); the second kind takes font and extra
// records with their data as given. A file that cannot be read stops a
// download before anything is sent.
TEST(Worker, DownloadsSendTheirRecordsInOrderAndNeedEveryFile) {
  MaintenancePrinter printer;
  ASSERT_TRUE(printer.Ready());
  const QString file = TempPath("board.bin");
  WriteBytes(file, rwtest::Program(10));
  // Records with no data of their own that take the 10-byte file as their source, told apart only
  // by para.
  auto fromFile = [&](uint32_t para) {
    VqWriteFlashParameters r = Record(kCmdClear, para, 0, "");
    r.fileName = file;
    return r;
  };
  // The para of every clear packet, in the order the packets were sent.
  auto paras = [](WrittenLog &written) {
    std::vector<uint32_t> seen;
    for (const auto &p : written.Packets(kCmdClear)) seen.push_back(p.para);
    return seen;
  };
  {
    WrittenLog written;
    WorkObject worker;
    WorkerLog log(&worker);
    // The ini, program and flash-font flags are all set, yet the expected list leaves out 0x300.
    // Only 0x100, 0x200 and 0x400 are written, in that order.
    worker.doDownloadConfigBoardFlash(Udp(printer), Quick(), true, {fromFile(0x100)}, true, {fromFile(0x200)}, true,
                                      {fromFile(0x300)}, 10, true, {fromFile(0x400)});
    EXPECT_EQ(paras(written), (std::vector<uint32_t>{0x100, 0x200, 0x400}));
    EXPECT_TRUE(log.messages.back().startsWith("All Download Success"));
  }
  {
    WrittenLog written;
    WorkObject worker;
    WorkerLog log(&worker);
    // The first flag is false, so 0x100 is skipped. The font and extra records are sent with their
    // own 5 bytes instead of data from a file.
    worker.doDownloadConfigBoardV2Flash(Udp(printer), Quick(), false, {fromFile(0x100)}, true, {fromFile(0x200)}, true,
                                        {Record(kCmdClear, 0x300, 5, "font")}, true,
                                        {Record(kCmdClear, 0x500, 5, "extra")});
    EXPECT_EQ(paras(written), (std::vector<uint32_t>{0x200, 0x300, 0x500}));
    EXPECT_TRUE(log.messages.back().startsWith("All Download Success"));
  }
  VqWriteFlashParameters missing = fromFile(0x200);
  missing.fileName = file + ".gone";
  // The system's reason for the missing file follows the file's name in both messages.
  const QString why = missing.fileName + ": No such file or directory";
  struct Case {
    std::function<void(WorkObject &)> run;
    QString message;
  } unreadable[] = {
      {[&](WorkObject &w) {
         w.doDownloadConfigBoardFlash(Udp(printer), Quick(), true, {fromFile(0x100)}, true, {missing}, false, {}, 0,
                                      false, {});
       },
       QString::fromUtf8("读取文件失败") + why},
      {[&](WorkObject &w) { w.doDownloadFonts(Udp(printer), Quick(), {fromFile(0x100), missing}); },
       "Unable Read File " + why},
  };
  // Each failing download logs only its one message, before any open message, and writes nothing
  // to the printer.
  for (const Case &c : unreadable) {
    WrittenLog written;
    WorkObject worker;
    WorkerLog log(&worker);
    c.run(worker);
    EXPECT_EQ(log.finishedCount, 1);
    EXPECT_EQ(log.messages, QStringList{c.message});
    EXPECT_TRUE(written.Raw().empty());
  }
}
