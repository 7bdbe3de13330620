// The records that carry a request from the window to the worker through
// queued signal connections. They are plain values, registered with Qt's
// meta-type system so that a queued call can copy them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstddef>
#include <cstdint>

// Port kinds of VqIOPortConfiguration::portType.
enum : int32_t { kPortNone = 0, kPortSerial = 1, kPortUsb = 4, kPortNetwork = 16 };

// Fixed-size, zero-filled before use; texts are cut to fit (see SetText).
struct VqIOPortConfiguration {
  static constexpr size_t kTextSize = 300;
  char description[kTextSize];  // shown in messages
  int32_t portType;
  char serialPortName[kTextSize];
  int32_t baudRate;  // the serial start rate
  int32_t dataBits;
  int32_t parity;
  int32_t stopBits;
  char networkAddress[kTextSize];
  int32_t networkPort;
  char usbPortName[kTextSize];
};

// Copies `text` into a field of `size` bytes, always terminated; a cut never
// splits a UTF-8 character.
void SetText(char *field, size_t size, const QByteArray &text);
template <size_t N>
void SetText(char (&field)[N], const QByteArray &text) {
  SetText(field, N, text);
}
// The text of a field, up to its terminator or its end.
QByteArray TextOf(const char *field, size_t size);
template <size_t N>
QByteArray TextOf(const char (&field)[N]) {
  return TextOf(field, N);
}
// A zero-filled port configuration.
VqIOPortConfiguration EmptyPortConfiguration();

struct VqProtoParameters {
  int32_t baudrate = 0;  // the serial update rate
  uint8_t sendhead = 0;
  uint32_t pktcount = 0;
  uint16_t pktsize = 0;
  uint32_t sendtimeout = 0;  // ms
  uint32_t recvtimeout = 0;  // ms
  uint32_t pktmaxretry = 0;
};

struct VqReadFlashParameters {
  uint16_t cmd = 0;
  uint32_t para = 0;  // start address
  uint32_t data_length = 0;
};

struct VqWriteFlashParameters {
  uint16_t cmd = 0;
  uint32_t para = 0;  // flash address
  QString fileName;
  QByteArray data;
};

struct VqDownloadBootParameters {
  uint32_t value = 0;  // carried along, read by nothing
  QString fileName;
};

struct VqUpdateProgramParameters {
  uint16_t beginFinishCmd = 0;
  uint16_t dataCmd = 0;
  QString fileName;
};

Q_DECLARE_METATYPE(VqIOPortConfiguration)
Q_DECLARE_METATYPE(VqProtoParameters)
Q_DECLARE_METATYPE(VqReadFlashParameters)
Q_DECLARE_METATYPE(VqWriteFlashParameters)
Q_DECLARE_METATYPE(VqDownloadBootParameters)
Q_DECLARE_METATYPE(VqUpdateProgramParameters)

// Registers every record, QList<VqWriteFlashParameters> and size_t; safe to
// call more than once.
void RegisterParameterTypes();
