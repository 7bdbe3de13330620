/*
 * Keeps one library handle in an atomic so that abort() on another thread can close it while an
 * operation runs on the worker's thread. openPort replaces the handle, exchange and receiveBlock
 * run one library call each on whatever handle is held, and closePort takes the handle out with an
 * atomic exchange so that only one caller ever closes it. Once the aborted flag is set it never
 * clears, so each later openPort refuses and canWork stays false.
 */
#include "tool/proto_work_object.h"

#include <arpa/inet.h>

#include <vector>

#include "tool/library_enumeration.h"

namespace {

constexpr int kReplyBytes = 300;

// The library takes dotted IPv4 text only; saying so beats a bare failure.
QString NetworkProblem(const VqIOPortConfiguration &port) {
  in_addr parsed{};
  const QByteArray address = TextOf(port.networkAddress);
  if (inet_pton(AF_INET, address.constData(), &parsed) != 1)
    return QString("\"%1\" is not an IPv4 address").arg(QString::fromLocal8Bit(address));
  // The port range is checked only after the address has parsed, so a bad address is the reason
  // reported when both are wrong.
  if (port.networkPort < 1 || port.networkPort > 65535) return QString("port %1 is not 1 to 65535").arg(port.networkPort);
  return {};
}

}  // namespace

VqProtoWorkObject::~VqProtoWorkObject() { closePort(); }

void VqProtoWorkObject::abort() {
  // The flag is set before the handle is taken, which is the order openPort's second check relies
  // on.
  aborted_.store(true);
  closePort();
}

JX_HANDLE VqProtoWorkObject::openHandle(const VqIOPortConfiguration &port, QString *why) {
  switch (port.portType) {
    case kPortSerial:
      return JX_Proto_OpenCom(TextOf(port.serialPortName).constData(), port.baudRate, port.dataBits, port.parity,
                              port.stopBits);
    case kPortUsb:
      return OpenUsbMaintenancePort(TextOf(port.usbPortName).constData());
    case kPortNetwork:
      // Network choices are checked first so that `why` names the bad field; serial and USB
      // failures leave `why` empty.
      if (QString problem = NetworkProblem(port); !problem.isEmpty()) {
        if (why) *why = problem;
        return nullptr;
      }
      // The local side is any address and port 0, leaving the choice of local endpoint to the
      // system.
      return JX_Proto_OpenUdp("0.0.0.0", 0, TextOf(port.networkAddress).constData(), port.networkPort);
    default:
      if (why) *why = "no port chosen";
      return nullptr;
  }
}

bool VqProtoWorkObject::openPort(const VqIOPortConfiguration &port, QString *why) {
  // Any handle from an earlier operation is closed before a new one is opened.
  closePort();
  if (aborted()) {
    if (why) *why = "canceled";
    return false;
  }
  handle_.store(openHandle(port, why));
  // abort() may have run while the port opened: it sets the flag before it
  // takes the handle, so one of the two closes what was opened.
  if (aborted()) closePort();
  // After a failed open or an abort the held handle is null, and the library's open test on it
  // decides the result.
  return JX_Port_IsOpened(handle()) == 1;
}

void VqProtoWorkObject::closePort() {
  if (JX_HANDLE h = handle_.exchange(nullptr)) {
    // Work is switched off before closing, which is what makes canWork() fail on other threads.
    JX_Proto_SetWorkEnabled(h, ROLLWISE_OFF);
    JX_Port_Close(h);
  }
}

bool VqProtoWorkObject::canWork() const {
  JX_HANDLE h = handle();
  return !aborted() && JX_Port_IsOpened(h) == 1 && JX_Proto_IsWorkEnabled(h) == 1;
}

bool VqProtoWorkObject::exchange(uint8_t sendhead, uint16_t cmd, uint32_t para, const QByteArray &data,
                                 uint32_t sendtimeout, uint32_t recvtimeout, uint32_t attempts, QByteArray *reply) {
  char buffer[kReplyBytes];
  int length = 0;
  const int ok = JX_Proto_SendPackageAndRecvResponseWithRetry(
      handle(), sendhead, cmd, para, data.size(), data.isEmpty() ? nullptr : data.constData(), sendtimeout,
      recvtimeout, kReplyBytes, buffer, &length, static_cast<int>(attempts));
  if (ok != 1) return false;
  // The reported length is clamped to the 300-byte buffer, so a negative or too-large length
  // cannot read outside it.
  if (reply) *reply = QByteArray(buffer, qBound(0, length, kReplyBytes));
  return true;
}

bool VqProtoWorkObject::receiveBlock(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length,
                                     uint32_t sendtimeout, uint32_t recvtimeout, uint32_t attempts,
                                     QByteArray *block) {
  // The library takes the length as an int, so anything beyond INT32_MAX is refused before the
  // buffer is allocated.
  if (data_length > static_cast<uint32_t>(INT32_MAX)) return false;
  std::vector<char> buffer(data_length);
  int received = 0;
  const int ok = JX_Proto_RecvDataWithRetry(handle(), sendhead, cmd, para, sendtimeout, recvtimeout,
                                            static_cast<int>(data_length), buffer.data(), &received,
                                            static_cast<int>(attempts));
  if (ok != 1) return false;
  *block = QByteArray(buffer.data(), qBound(0, received, static_cast<int>(data_length)));
  return true;
}
