#include "port/io.h"

#include "base/text_encoding.h"
#include "base/clock.h"

namespace rw {

bool VqIO::OpenW(const uint16_t *name) {
  if (name == nullptr) return OpenDefault(nullptr);
  auto narrow = ConvertWideText(name, "UTF-8");
  if (!narrow) return false;
  return OpenDefault(narrow->c_str());
}

int VqIO::ReadUntilByte(uint8_t *buffer, int count, unsigned timeout, uint8_t stopByte) {
  if (!IsOpened() || buffer == nullptr || count <= 0) return 0;
  const uint64_t start = MonotonicMs(), limit = WholeSecondsLimitMs(timeout);
  int stored = 0;
  while (stored < count && MonotonicMs() - start <= limit && IsOpened()) {
    int n = Read(buffer + stored, 1, timeout);
    if (n < 0) return n;
    if (n == 1) {
      if (buffer[stored++] == stopByte) break;
    }
  }
  return stored;
}

int VqIO::ReadUntilPattern(uint8_t *buffer, int size, unsigned timeout, const uint8_t *pattern, int patternLength,
                           bool *found) {
  if (found) *found = false;
  if (!IsOpened() || buffer == nullptr || size <= 0 || pattern == nullptr || patternLength <= 0) return 0;
  const uint64_t start = MonotonicMs(), limit = WholeSecondsLimitMs(timeout);
  int stored = 0, matched = 0;
  while (stored < size && MonotonicMs() - start <= limit) {
    if (Read(buffer + stored, 1, timeout) != 1) break;
    uint8_t b = buffer[stored++];
    if (b == pattern[matched]) {
      ++matched;
    } else {
      matched = (b == pattern[0]) ? 1 : 0;
    }
    if (matched == patternLength) {
      if (found) *found = true;
      return stored;
    }
  }
  return stored;
}

int VqIO::ReadFully(uint8_t *buffer, int count, unsigned timeout) {
  if (!IsOpened() || buffer == nullptr || count <= 0) return 0;
  const uint64_t start = MonotonicMs(), limit = WholeSecondsLimitMs(timeout);
  int total = 0;
  while (total < count) {
    if (MonotonicMs() - start > limit || !IsOpened()) break;
    int n = Read(buffer + total, count - total, timeout);
    if (n < 0) return n;
    total += n;
  }
  return total;
}

// One turn for the whole loop: the pieces of one caller's buffer go out
// back to back, never with another caller's bytes between them.
int VqIO::WriteFully(const uint8_t *buffer, int count, unsigned timeout) {
  if (!IsOpened() || buffer == nullptr || count <= 0) return 0;
  const uint64_t start = MonotonicMs(), limit = WholeSecondsLimitMs(timeout);
  int total = 0, failure = 0;
  {
    WriteTurn turn = TakeWriteTurn(timeout);
    if (!turn) return 0;
    while (total < count) {
      if (MonotonicMs() - start > limit || !IsOpened()) break;
      int n = WriteHoldingTurn(buffer + total, count - total, timeout);
      if (n < 0) {
        failure = n;
        break;
      }
      total += n;
    }
  }
  NotifyWritten(buffer, total);
  return failure < 0 ? failure : total;
}

int VqIO::Query(const uint8_t *command, int length, unsigned timeout) {
  SkipAvailable();
  const uint64_t start = MonotonicMs(), limit = WholeSecondsLimitMs(timeout);
  while (IsOpened() && MonotonicMs() - start <= limit) {
    int n = Write(command, length, timeout);
    if (n < 0) return n;
    if (n != length) return -1;
    uint8_t answer = 0;
    n = Read(&answer, 1, 1000);
    if (n < 0) return n;
    if (n == 1) return answer;
  }
  return -1;
}

int VqIO::WriteThenRead(const uint8_t *command, int length, uint8_t *reply, int replyLength, unsigned timeout) {
  SkipAvailable();
  int n = Write(command, length, timeout);
  if (n < 0) return n;
  if (n != length) return -1;
  return ReadFully(reply, replyLength, timeout);
}

}  // namespace rw
