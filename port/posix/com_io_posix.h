// The serial port on a Linux terminal device (termios).
#pragma once

#include <atomic>

#include "port/com_io.h"
#include "port/posix/async_file_io_posix.h"

struct termios;

namespace rw {

// Everything the port programs but the rate: raw bytes, the character
// frame and the flow control, with out-of-range values mapped as callers
// have always seen them (9 data bits: 8, parity 7: none, ...).
void SetLineSettings(termios *tio, int dataBits, int parity, int stopBits, int flowControl);

class VqComIO_posix : public AsyncFileIOBase_posix, public VqComIO {
 public:
  ~VqComIO_posix() override;

  bool OpenCom(const char *name, int baudRate, int dataBits, int parity, int stopBits, int flowControl) override;
  bool SetBaudrate(int baudRate) override;

  // A write may not outlast the line: a per-byte allowance from the open
  // rate plus a constant, whatever longer time-out the caller gives.
  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;
  // Asks how many bytes wait first, so that a device that vanished is
  // noticed even while nothing arrives.
  int ReadDevice(uint8_t *buffer, int count, unsigned timeout) override;
  void CloseDevice() override;

  // The device path a port name stands for ("ttyUSB0" -> "/dev/ttyUSB0").
  static std::string DevicePath(const char *name);
  // Milliseconds per byte a write may take at this rate.
  static unsigned WriteMsPerByte(int baudRate) { return 1000u / (static_cast<unsigned>(baudRate) / 10u + 1u) + 1u; }

  static constexpr int kOpenAttempts = 3;
  static constexpr unsigned kOpenRetryMs = 500;
  static constexpr unsigned kWriteConstantMs = 2000;

 private:
  std::atomic<unsigned> writeMsPerByte_{2};
};

}  // namespace rw
