/*
 * Runs the printer operations on the work thread. Each do* slot reads any files it needs, opens
 * the port, raises a serial link's rate when asked, exchanges or streams data through the protocol
 * calls, restores the rate where it was raised, closes the port and emits its own finished signal,
 * even when the file or the port fails. Progress and results go out only as onMessage text.
 * doSendData and doRecvData split a transfer into rounds of packet size times packet count, and
 * continue only while canWork() holds and each round succeeds.
 */
#include "tool/work_object.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#include "tool/firmware_file.h"
#include "tool/tool_paths.h"

namespace {

constexpr uint16_t kCmdCommunicationTest = ROLLWISE_PROTO_CMD_COMMUNICATION_TEST;
constexpr uint16_t kCmdBaudRate = ROLLWISE_PROTO_CMD_SET_BAUD_RATE;
constexpr uint16_t kCmdClearParameters = ROLLWISE_PROTO_CMD_CLEAR_PARAMETERS;
constexpr uint32_t kParaFinish = ROLLWISE_PROTO_PARA_PROGRAM_FINISH;
// doRecvData multiplies this by the packet count to size each read round.
constexpr uint32_t kReadRound = 256;  // bytes per read request
const QByteArray kDeviceQuery("DEVICE??");

// Example: 125300 ms gives 125 s, shown as "Used Time 02:05". Minutes are not wrapped into hours,
// so 3700 s shows "61:40".
QString UsedTime(const QElapsedTimer &since) {
  const qint64 seconds = since.elapsed() / 1000;
  return QString::asprintf("Used Time %02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

QString Share(uint64_t done, uint64_t total) {
  // A total of 0 counts as done, so there is no division by zero. Example: 128 of 512 gives
  // "25.00%".
  return QString::asprintf("%.2f%%", total == 0 ? 100.0 : 100.0 * static_cast<double>(done) / total);
}

// A reply's data up to its first zero byte, as text.
QString ReplyText(const QByteArray &reply) {
  // With no zero byte, the whole reply is used.
  const int end = reply.indexOf('\0');
  return QString::fromUtf8(end < 0 ? reply : reply.left(end));
}

// The decimal digits at the start of `text`, as a number; 0 without any.
int LeadingNumber(const QString &text) {
  int value = 0;
  for (QChar c : text) {
    // isDigit also accepts non-ASCII digits; the range check stops at those too.
    if (!c.isDigit() || c.unicode() > '9') break;
    // The value is at most 100000000 before the multiply, so it never exceeds 1000000009, which
    // fits in an int. Example: "1024,..." gives 1024.
    if (value > 100000000) break;  // beyond any packet size already
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

// Progress prefix with the folder removed, e.g. "app.bin..." followed by the share from Share().
QString FileHint(const QString &fileName) { return QFileInfo(fileName).fileName() + "..."; }

QString FileFailure(const QString &path, const FileBytes &file) { return path + ": " + file.error; }

}  // namespace

// Only a serial port moves to a higher rate. Example: port at 9600 and update rate 115200 gives
// true; an equal or lower update rate leaves the rate alone.
bool WorkObject::RaisesRate(const VqIOPortConfiguration &port, const VqProtoParameters &proto) {
  return port.portType == kPortSerial && port.baudRate < proto.baudrate;
}

bool WorkObject::doOpenPort(VqIOPortConfiguration vqPortPara, VqProtoParameters) {
  const QString description = QString::fromLocal8Bit(TextOf(vqPortPara.description));
  emit onMessage("Opening Port ... " + description);
  QString why;
  const bool open = openPort(vqPortPara, &why);
  // Protocol work on the handle is turned on only after a successful open.
  if (open) JX_Proto_SetWorkEnabled(handle(), ROLLWISE_ON);
  if (open)
    emit onMessage("Open Port Success " + description);
  else
    emit onMessage("Open Port Failed " + description + (why.isEmpty() ? QString() : ": " + why));
  return open;
}

void WorkObject::doCommunicationTest(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara) {
  // If the open fails, no exchange is tried, but the finished signal below is still emitted.
  if (doOpenPort(vqPortPara, vqProtoPara)) {
    emit onMessage("Communicating...");
    QByteArray reply;
    if (exchange(vqProtoPara.sendhead, kCmdCommunicationTest, 0, kDeviceQuery, vqProtoPara.sendtimeout,
                 vqProtoPara.recvtimeout, vqProtoPara.pktmaxretry, &reply))
      emit onMessage("Find Printer " + ReplyText(reply));
    else
      emit onMessage("Communication Failed");
    closePort();
  }
  emit onCommunicationTestFinished();
}

void WorkObject::doClearParameters(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara) {
  if (doOpenPort(vqPortPara, vqProtoPara)) {
    emit onMessage("Clearing...");
    const bool cleared = exchange(vqProtoPara.sendhead, kCmdClearParameters, 0, {}, vqProtoPara.sendtimeout,
                                  vqProtoPara.recvtimeout, vqProtoPara.pktmaxretry);
    emit onMessage(cleared ? "Clear Successful" : "Clear Failed");
    closePort();
  }
  emit onClearParametersFinished();
}

void WorkObject::doStopAtBoot(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara) {
  if (doOpenPort(vqPortPara, vqProtoPara)) {
    emit onMessage("Sending a...");
    // Waits until the printer, starting, answers, or until abort().
    const bool stopped = JX_Proto_StopAtBootBySenda(handle()) == 1;
    emit onMessage(stopped ? "Stoped at boot" : "Failed to stop at boot");
    closePort();
  }
  emit onStopAtBootFinished();
}

// The device is asked first, with a single try. The result is false only when the device switched
// but the local port could not, which leaves the two sides at different rates; callers then skip
// the transfer. When the rate is restored after a transfer, the callers ignore the result.
bool WorkObject::doChangeBaudrate(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout, uint32_t baudrate) {
  const int rate = static_cast<int>(baudrate);
  emit onMessage(QString::asprintf("Changing Device Baudrate To %d", rate));
  if (!exchange(sendhead, kCmdBaudRate, baudrate, {}, sendtimeout, recvtimeout, 1)) {
    // Neither side switched: the operation goes on at the old rate.
    emit onMessage(QString::asprintf("Change Device Baudrate To %d Failed", rate));
    return true;
  }
  emit onMessage(QString::asprintf("Change Device Baudrate To %d Success", rate));
  if (JX_Proto_SetComBaudrate(handle(), rate) == 1) {
    emit onMessage(QString::asprintf("Set Local Baudrate To %d Success", rate));
    return true;
  }
  emit onMessage(QString::asprintf("Set Local Baudrate To %d Failed", rate));
  return false;
}

QByteArray WorkObject::doRecvData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length,
                                  uint32_t pktcount, uint32_t pktsendtimeout, uint32_t pktrecvtimeout,
                                  uint32_t pktmaxretry) {
  QByteArray result;
  // A length above kLargestToolFile is refused with an empty result, which the caller reads as a
  // failed read.
  if (data_length > kLargestToolFile) return result;
  const uint64_t round = uint64_t{pktcount} * kReadRound;
  while (canWork()) {
    const uint32_t have = static_cast<uint32_t>(result.size());
    if (have == data_length) {
      emit onMessage("Read Success");
      break;
    }
    emit onMessage("Reading..." + Share(have, data_length));
    // Reads from offset para + have. Example with 1 packet and 600 bytes: rounds of 256, 256 and
    // 88 bytes. A length of 0 reports "Read Success" at once with nothing read.
    const auto want = static_cast<uint32_t>(std::min<uint64_t>(round, data_length - have));
    QByteArray block;
    // An empty block would never advance `have`, so it ends the loop like a failure. The short
    // result is returned, and the caller compares its size.
    if (!receiveBlock(sendhead, cmd, para + have, want, pktsendtimeout, pktrecvtimeout, pktmaxretry, &block) ||
        block.isEmpty())
      break;
    result += block;
  }
  return result;
}

void WorkObject::doReadFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                             VqReadFlashParameters vqReadPara) {
  bool result = false;
  QByteArray received;
  if (doOpenPort(vqPortPara, vqProtoPara)) {
    QElapsedTimer used;
    used.start();
    const bool raise = RaisesRate(vqPortPara, vqProtoPara);
    if (!raise || doChangeBaudrate(vqProtoPara.sendhead, vqProtoPara.sendtimeout, vqProtoPara.recvtimeout,
                                   static_cast<uint32_t>(vqProtoPara.baudrate))) {
      received = doRecvData(vqProtoPara.sendhead, vqReadPara.cmd, vqReadPara.para, vqReadPara.data_length,
                            vqProtoPara.pktcount, vqProtoPara.sendtimeout, vqProtoPara.recvtimeout,
                            vqProtoPara.pktmaxretry);
      // Only a complete read counts. `received` is emitted even when partial.
      result = static_cast<uint32_t>(received.size()) == vqReadPara.data_length;
      // The rate is restored whether or not the read succeeded.
      if (raise)
        doChangeBaudrate(vqProtoPara.sendhead, vqProtoPara.sendtimeout, vqProtoPara.recvtimeout,
                         static_cast<uint32_t>(vqPortPara.baudRate));
      if (result) emit onMessage("Read Success " + UsedTime(used));
    }
    closePort();
  }
  emit onReadFlashFinished(result, vqReadPara, received);
}

// Turns C text into a message, with the worker passed back through private_data. Null for either
// is ignored.
void WorkObject::onDownloadBootMessage(const char *message, const void *private_data) {
  auto *worker = static_cast<WorkObject *>(const_cast<void *>(private_data));
  if (worker != nullptr && message != nullptr) emit worker->onMessage(QString::fromUtf8(message));
}

void WorkObject::doDownloadBoot(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                                VqDownloadBootParameters vqDownloadPara) {
  // The file is read before the port is opened, so a missing file never opens the port.
  const QString path = ResolveToolPath(vqDownloadPara.fileName);
  const FileBytes file = ReadWholeFile(path);
  if (!file.ok()) {
    emit onMessage("Unable Open File " + FileFailure(path, file));
  } else if (doOpenPort(vqPortPara, vqProtoPara)) {
    // The boot loader transfer itself is not part of this tool: the port
    // is only tried.
    closePort();
  }
  emit onDownloadBootFinished();
}

bool WorkObject::doSendData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length,
                            uint8_t *data_buffer, uint16_t pktsize, uint32_t pktcount, uint32_t pktsendtimeout,
                            uint32_t pktrecvtimeout, uint32_t pktmaxretry, QString progress_hint) {
  // Example with 256-byte packets, 1 per round and 600 bytes: 256 bytes go to para+0, 256 to
  // para+256 and 88 to para+512, then "Download Success". A length of 0 succeeds at once.
  const uint64_t round = uint64_t{pktsize} * pktcount;
  uint32_t sent = 0;
  lastSent_ = 0;
  lastTotal_ = data_length;
  while (canWork()) {
    if (sent >= data_length) {
      emit onMessage("Download Success");
      return true;
    }
    emit onMessage(progress_hint + Share(sent, data_length));
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(round, data_length - sent));
    // n is 0 only when the packet size or count is 0; that case fails at once instead of looping
    // forever. A null buffer with data to send also fails.
    if (n == 0 || data_buffer == nullptr ||
        JX_Proto_SendDataWithRetry(handle(), sendhead, cmd, para + sent, static_cast<int>(n), data_buffer + sent,
                                   pktsize, pktsendtimeout, pktrecvtimeout, static_cast<int>(pktmaxretry)) != 1)
      break;
    sent += n;
    // Counts only acknowledged rounds, so whyStopped can report where sending stopped.
    lastSent_ = sent;
  }
  return false;
}

QString WorkObject::whyStopped() const {
  // Checked in this order: an abort first, then a closed port, then the share acknowledged by the
  // latest doSendData.
  if (aborted()) return "canceled";
  if (JX_Port_IsOpened(handle()) != 1) return "the connection to the printer was lost";
  return "the printer stopped acknowledging data at " + Share(lastSent_, lastTotal_);
}

void WorkObject::doUpdateProgram(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                                 VqUpdateProgramParameters vqUpdatePara) {
  const QString path = ResolveToolPath(vqUpdatePara.fileName);
  FileBytes file = ReadWholeFile(path);
  // The file is read whole before the port is opened, so a missing or unreadable file never
  // touches the printer.
  if (!file.ok()) {
    emit onMessage("Unable Open File " + FileFailure(path, file));
  } else if (doOpenPort(vqPortPara, vqProtoPara)) {
    QElapsedTimer used;
    used.start();
    const uint8_t head = vqProtoPara.sendhead;
    if (!RaisesRate(vqPortPara, vqProtoPara) ||
        doChangeBaudrate(head, vqProtoPara.sendtimeout, vqProtoPara.recvtimeout,
                         static_cast<uint32_t>(vqProtoPara.baudrate))) {
      // The begin command goes out with parameter 0. The same command with kParaFinish closes the
      // transfer after all the data has been acknowledged.
      if (!exchange(head, vqUpdatePara.beginFinishCmd, 0, {}, vqProtoPara.sendtimeout, vqProtoPara.recvtimeout,
                    vqProtoPara.pktmaxretry)) {
        emit onMessage(aborted() ? "Update Failed: canceled"
                                 : "Update Failed: the printer did not answer the begin command");
      } else if (!doSendData(head, vqUpdatePara.dataCmd, 0, static_cast<uint32_t>(file.bytes.size()),
                             reinterpret_cast<uint8_t *>(file.bytes.data()), vqProtoPara.pktsize,
                             vqProtoPara.pktcount, vqProtoPara.sendtimeout, vqProtoPara.recvtimeout,
                             vqProtoPara.pktmaxretry, FileHint(path))) {
        emit onMessage("Update Failed: " + whyStopped());
      } else {
        // The answer to the finish command is not checked: success is reported once all the data
        // was acknowledged.
        exchange(head, vqUpdatePara.beginFinishCmd, kParaFinish, {}, vqProtoPara.sendtimeout,
                 vqProtoPara.recvtimeout, vqProtoPara.pktmaxretry);
        emit onMessage("Update Success " + UsedTime(used));
      }
    }
    closePort();
  }
  emit onUpdateProgramFinished();
}

int WorkObject::doGetPacketSize(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout) {
  QByteArray reply;
  // Only one try is made. -1 means no answer or no "PaketSize:" text. Example: a reply containing
  // "PaketSize:1024" gives 1024. The key with no digits after it gives 0, which doWriteFlash
  // rejects.
  if (!exchange(sendhead, kCmdCommunicationTest, 0, kDeviceQuery, sendtimeout, recvtimeout, 1, &reply)) return -1;
  const QString text = ReplyText(reply);
  static const QString kKey = "PaketSize:";
  const int at = text.indexOf(kKey);
  return at < 0 ? -1 : LeadingNumber(text.mid(at + kKey.size()));
}

void WorkObject::doWriteFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                              QList<VqWriteFlashParameters> vqWriteFlashParametersList) {
  if (doOpenPort(vqPortPara, inProtoPara)) {
    QElapsedTimer used;
    used.start();
    uint16_t packetSize = inProtoPara.pktsize;
    if (vqPortPara.portType == kPortUsb) {
      // USB printers may take larger packets; only the usual size is replaced.
      const int asked = doGetPacketSize(inProtoPara.sendhead, inProtoPara.sendtimeout, inProtoPara.recvtimeout);
      // The printer's size is used only when it is between 1 and 65535 and the request still has
      // the 256-byte default.
      if (asked >= 1 && asked <= 65535 && inProtoPara.pktsize == 256) {
        packetSize = static_cast<uint16_t>(asked);
        qDebug().noquote() << QString::asprintf("Set PacketSize To %d", asked);
        emit onMessage(QString::asprintf("Set PacketSize To %d", asked));
      }
    }
    const bool raise = RaisesRate(vqPortPara, inProtoPara);
    if (!raise || doChangeBaudrate(inProtoPara.sendhead, inProtoPara.sendtimeout, inProtoPara.recvtimeout,
                                   static_cast<uint32_t>(inProtoPara.baudrate))) {
      // Stays false for an empty list, so no "All Download Success" message is emitted then.
      bool lastSent = false;
      for (VqWriteFlashParameters &record : vqWriteFlashParametersList) {
        lastSent = doSendData(inProtoPara.sendhead, record.cmd, record.para, static_cast<uint32_t>(record.data.size()),
                              reinterpret_cast<uint8_t *>(record.data.data()), packetSize, inProtoPara.pktcount,
                              inProtoPara.sendtimeout, inProtoPara.recvtimeout, inProtoPara.pktmaxretry,
                              FileHint(record.fileName));
        // Records are sent in list order; the first failure stops the rest.
        if (!lastSent) break;
      }
      // The rate is restored after the records, whether they all went out or not.
      if (raise)
        doChangeBaudrate(inProtoPara.sendhead, inProtoPara.sendtimeout, inProtoPara.recvtimeout,
                         static_cast<uint32_t>(vqPortPara.baudRate));
      if (lastSent) emit onMessage("All Download Success " + UsedTime(used));
    }
    closePort();
  }
  emit onWriteFlashFinished();
}

bool WorkObject::appendWithFiles(const QList<VqWriteFlashParameters> &list, const QString &failure,
                                 QList<VqWriteFlashParameters> *out) {
  // Each record is copied, given its file's bytes and appended. The first unreadable file stops
  // the loop and returns false; records appended before it stay in `out`, but the callers then
  // send nothing.
  for (VqWriteFlashParameters record : list) {
    const QString path = ResolveToolPath(record.fileName);
    FileBytes file = ReadWholeFile(path);
    if (!file.ok()) {
      emit onMessage(failure + FileFailure(path, file));
      return false;
    }
    record.data = file.bytes;
    out->append(record);
  }
  return true;
}

void WorkObject::doDownloadFonts(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                 QList<VqWriteFlashParameters> fontParametersList) {
  QList<VqWriteFlashParameters> withData;
  // If any file fails to read, nothing is sent, and the finished signal still goes out.
  if (appendWithFiles(fontParametersList, "Unable Read File ", &withData))
    doWriteFlash(vqPortPara, inProtoPara, withData);
  emit onDownloadFontsFinished();
}

void WorkObject::doDownloadBurnBoardFlash(VqIOPortConfiguration, VqProtoParameters, QList<VqWriteFlashParameters>,
                                          size_t) {
  emit onDownloadBurnBoardFlashFinished();
}

void WorkObject::doDownloadConfigBoardFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                            bool iniParaDownload, QList<VqWriteFlashParameters> iniParaList,
                                            bool programParaDownload, QList<VqWriteFlashParameters> programParaList,
                                            bool fontParaDownload, QList<VqWriteFlashParameters>, size_t,
                                            bool iflashfontParaDownload,
                                            QList<VqWriteFlashParameters> iflashfontParaList) {
  static const QString kReadFailed = QString::fromUtf8("读取文件失败");
  QList<VqWriteFlashParameters> all;
  // The && chain skips reading a disabled list and stops at the first list that fails. Records are
  // sent in the order ini, program, iflashfont.
  bool read = (!iniParaDownload || appendWithFiles(iniParaList, kReadFailed, &all)) &&
              (!programParaDownload || appendWithFiles(programParaList, kReadFailed, &all));
  // The font part of this board is sent by another tool.
  if (read && fontParaDownload) emit onMessage(QString());
  read = read && (!iflashfontParaDownload || appendWithFiles(iflashfontParaList, kReadFailed, &all));
  if (read) doWriteFlash(vqPortPara, inProtoPara, all);
  emit onDownloadConfigBoardFlashFinished();
}

void WorkObject::doDownloadConfigBoardV2Flash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                              bool iniParaDownload, QList<VqWriteFlashParameters> iniParaList,
                                              bool programParaDownload,
                                              QList<VqWriteFlashParameters> programParaList, bool fontParaDownload,
                                              QList<VqWriteFlashParameters> fontParaList, bool extraDataDownload,
                                              QList<VqWriteFlashParameters> extraDataList) {
  static const QString kReadFailed = QString::fromUtf8("读取文件失败");
  QList<VqWriteFlashParameters> all;
  // Only the ini and program lists are read here. The font and extra lists are appended only after
  // both reads succeed.
  const bool read = (!iniParaDownload || appendWithFiles(iniParaList, kReadFailed, &all)) &&
                    (!programParaDownload || appendWithFiles(programParaList, kReadFailed, &all));
  if (read) {
    // These come with their data already.
    if (fontParaDownload) all += fontParaList;
    if (extraDataDownload) all += extraDataList;
    doWriteFlash(vqPortPara, inProtoPara, all);
  }
  emit onDownloadConfigBoardV2FlashFinished();
}
