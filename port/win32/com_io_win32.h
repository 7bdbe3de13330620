// The serial port on Windows: CreateFile on \\.\COMn, the line settings in
// a DCB, COMMTIMEOUTS that end a read as soon as bytes arrive, and the
// overlapped I/O of AsyncFileIOBase_win32.
#pragma once

#include <atomic>
#include <string>

#include "port/com_io.h"
#include "port/win32/async_file_io_win32.h"

namespace rw {

class VqComIO_win32 : public AsyncFileIOBase_win32, public VqComIO {
 public:
  ~VqComIO_win32() override;

  bool OpenCom(const char *name, int baudRate, int dataBits, int parity, int stopBits, int flowControl) override;
  bool SetBaudrate(int baudRate) override;
  // A write may not outlast the line: a per-byte allowance from the open
  // rate plus a constant, whatever longer time-out the caller gives.
  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override;

  // "COM3" -> "\\.\COM3", which also reaches ports above COM9; a name that
  // already is a device path is used as given.
  static std::string DevicePath(const char *name);
  static unsigned WriteMsPerByte(int baudRate) { return 1000u / (static_cast<unsigned>(baudRate) / 10u + 1u) + 1u; }

  static constexpr int kOpenAttempts = 3;
  static constexpr unsigned kOpenRetryMs = 500;
  static constexpr unsigned kWriteConstantMs = 2000;

 private:
  std::atomic<unsigned> writeMsPerByte_{2};
};

}  // namespace rw
