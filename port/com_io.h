// A serial (COM) port: line settings on top of the threaded port. The
// platform class opens and programs the device.
#pragma once

#include <cstdint>

#include "port/thread_io.h"

namespace rw {

// Line settings as callers give them.
enum ComParity : int { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };
enum ComStopBits : int { kStopOne = 0, kStopOneAndHalf = 1, kStopTwo = 2 };
enum ComFlowControl : int { kFlowNone = 0, kFlowXonXoff = 1, kFlowCts = 2, kFlowDsr = 3 };

class VqComIO : public virtual VqThreadIO {
 public:
  // The platform class opens the device; without one nothing opens.
  virtual bool OpenCom(const char *name, int baudRate, int dataBits, int parity, int stopBits, int flowControl) {
    ClearFlags();
    return false;
  }
  virtual bool SetBaudrate(int baudRate) { return false; }
  // The clear-to-send line is not read: always -1.
  virtual int GetFlowControlCTSSignal() { return -1; }
};

}  // namespace rw
