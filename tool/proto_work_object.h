// The worker's base: the one printer handle an operation holds, and the
// three steps every operation is made of (open, exchange one packet,
// receive a block), on top of the library's maintenance functions.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

#include "rollwise.h"
#include "tool/parameters.h"

class VqProtoWorkObject : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~VqProtoWorkObject() override;

  // Ends the running operation and refuses new ones: turns work off and
  // closes the held handle. Any thread; the worker's own thread is busy.
  void abort();
  bool aborted() const { return aborted_.load(); }

 protected:
  // Opens the port of `port`, replacing the held handle: whether it is
  // open. On failure `why` (when given) says what was wrong with the
  // choice, or stays empty when the library refused.
  bool openPort(const VqIOPortConfiguration &port, QString *why = nullptr);
  // Closes and forgets the held handle.
  void closePort();
  JX_HANDLE handle() const { return handle_.load(); }
  // Open, work on, not aborted: loops go on while this holds.
  bool canWork() const;

  // One request and its reply's data (at most 300 bytes): false without a reply.
  bool exchange(uint8_t sendhead, uint16_t cmd, uint32_t para, const QByteArray &data, uint32_t sendtimeout,
                uint32_t recvtimeout, uint32_t attempts, QByteArray *reply = nullptr);
  // `data_length` bytes from address `para` on, or false.
  bool receiveBlock(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length, uint32_t sendtimeout,
                    uint32_t recvtimeout, uint32_t attempts, QByteArray *block);

 private:
  JX_HANDLE openHandle(const VqIOPortConfiguration &port, QString *why);

  std::atomic<JX_HANDLE> handle_{nullptr};
  std::atomic<bool> aborted_{false};
};
