// The port interface every transport offers: opening from a text and the
// composite reads and writes built on Read and Write.
#pragma once

#include <cstdint>
#include <string>

#include "port/io_base.h"

namespace rw {

class VqIO : public virtual VqIOBase {
 public:
  virtual bool Open(const char *name) { return OpenDefault(name); }
  virtual bool OpenW(const uint16_t *name);
  // Reads until `count` bytes, the stop byte (kept and counted) or the limit.
  virtual int ReadUntilByte(uint8_t *buffer, int count, unsigned timeout, uint8_t stopByte);
  virtual int ReadUntilPattern(uint8_t *buffer, int size, unsigned timeout, const uint8_t *pattern, int patternLength,
                               bool *found);
  virtual int ReadFully(uint8_t *buffer, int count, unsigned timeout);
  virtual int WriteFully(const uint8_t *buffer, int count, unsigned timeout);
  // Sends a one-byte-answer request once a second until the answer comes:
  // the answer (0..255) or -1.
  virtual int Query(const uint8_t *command, int length, unsigned timeout);
  virtual int WriteThenRead(const uint8_t *command, int length, uint8_t *reply, int replyLength, unsigned timeout);
  virtual void SetLogDirectory(const char *directory) {}
  virtual void LogText(const char *text) {}
};

}  // namespace rw
