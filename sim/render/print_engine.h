// The virtual printer's print engine: it interprets the byte stream a
// printer receives (ESC/POS receipts, page mode, the label language, raster
// blocks, black-mark and settings commands) and turns every finished
// receipt, printed page and printed label into a PNG picture at the
// printer's dot resolution, plus one JSON line that names the file and what
// was recorded or skipped on the way.
//
// Bounds (see render_limits.h for the exact figures): one command may
// declare at most kMaxCommandBytes bytes; a declaration above that is
// refused and reported without allocating anything, and the bytes after the
// refused header are interpreted as ordinary data. A command that the
// stream ends inside of is reported as truncated by Flush(). Unknown
// commands are skipped and reported; nothing in the stream is fatal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rwsim {

struct EngineOptions {
  int widthDots = 576;  // paper width in dots (8 to 4096)
  std::string outDir;   // where PNG files go; empty: pictures are not written
};

class Interpreter;

class PrintEngine {
 public:
  PrintEngine(EngineOptions options, std::function<void(const std::string &jsonLine)> onJob);
  ~PrintEngine();
  PrintEngine(const PrintEngine &) = delete;
  PrintEngine &operator=(const PrintEngine &) = delete;

  // Chunks may split commands anywhere; at most one incomplete command is
  // kept between calls.
  void Feed(const uint8_t *data, size_t n);
  // End of the stream: reports an incomplete command as truncated, prints
  // what is still in the line buffer and hands out the receipt in progress.
  void Flush();

 private:
  void Drain(const uint8_t *data, size_t n, bool atEnd, size_t *used);

  std::unique_ptr<Interpreter> interpreter_;
  std::string pending_;  // the start of a command whose end has not arrived
  size_t needed_ = 0;    // bytes that command needs, as far as known
};

}  // namespace rwsim
