/*
 * Runs the printer one step at a time: printable bytes go to Character, bytes that open a command
 * are measured by MeasureCommand and passed whole to their family handler, and the other control
 * bytes act here. offset_ holds the stream offset of the step being run, so log entries point at
 * where each command began; Step advances it only after the handler returns. A caller repeats
 * Step, calls Truncated if the stream stops inside a command, and then calls Finish. Emit turns
 * each finished picture, or the log alone, into one job line for onJob_, first writing a PNG when
 * an output directory is set.
 */
#include "sim/render/interpreter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sim/render/png_writer.h"
#include "sim/render/render_limits.h"

namespace rwsim {

// The paper and the page are both built with the width clamped to the printer's limits.
Interpreter::Interpreter(EngineOptions options, std::function<void(const std::string &)> onJob)
    : options_(std::move(options)),
      onJob_(std::move(onJob)),
      maxReceiptRows_(0),
      areaWidth_(0),
      paper_(std::clamp(options_.widthDots, kMinWidthDots, kMaxWidthDots)),
      page_(std::clamp(options_.widthDots, kMinWidthDots, kMaxWidthDots)) {
  // The option is rewritten with the clamped width, so later code that reads options_.widthDots
  // sees the width the paper really has.
  options_.widthDots = paper_.Width();
  // The row cap is the lower of the fixed row limit and the dot budget divided by the width, so a
  // wider paper gets fewer rows.
  maxReceiptRows_ = int(std::min<size_t>(kMaxReceiptRows, kMaxReceiptDots / size_t(options_.widthDots)));
  areaWidth_ = options_.widthDots;
}

Interpreter::StepResult Interpreter::Step(const uint8_t *p, size_t n, bool atEnd) {
  // Step needs at least one byte. The default Done(1) makes every control byte that is not a
  // command use up exactly that one byte.
  const uint8_t b = p[0];
  StepResult result = Done(1);
  if (b >= 0x20) {
    result = Character(p, n, atEnd);
  } else if (BeginsCommand(b)) {
    result = Command(p, n);
  } else {
    switch (b) {
      case 0x0A: LineFeed(); break;
      case 0x09: Tab(); break;
      case 0x0C:
        // FF prints the page and leaves page mode; in standard mode it
        // prints the line buffer.
        if (pageMode_) {
          PrintPage("form feed");
          LeavePageMode(true);
        } else if (!paper_.LineEmpty()) {
          LineFeed();
        }
        break;
      case 0x18:  // CAN clears the page
        if (pageMode_) {
          page_.Clear();
          pageDrawn_ = false;
        }
        break;
      default: break;  // CR, NUL and the other controls do nothing
    }
  }
  // When a handler asks for more bytes, used is 0, so the offset stays put and the retried command
  // is logged at the same place.
  offset_ += result.used;
  return result;
}

Interpreter::StepResult Interpreter::Command(const uint8_t *p, size_t n) {
  // Where the command ends comes from the command table alone, the same
  // one the transport follows.
  const Measured m = MeasureCommand(p, n);
  switch (m.kind) {
    case Measured::kNeed:
      // m.length here is the total byte count the command needs, not what has arrived so far.
      return More(m.length);
    case Measured::kUnknown:
      // A lone 03 (no packet header after it) is an ordinary control character.
      if (p[0] != 0x03) log_.Skip(offset_, p, m.length, "unknown command");
      return Done(m.length);
    case Measured::kRefused:
      log_.Skip(offset_, p, m.length,
                "refused: declares " + std::to_string(m.declared) + " bytes, over the limit of " +
                    std::to_string(kMaxCommandBytes));
      return Done(m.length);
    case Measured::kCommand:
      break;
  }
  const size_t length = m.length;
  // A fault in the command's shape is checked before a missing terminator. Either way the whole
  // measured length is consumed, so the stream picks up again after the bad command.
  if (m.shape->fault) {
    Malformed(p, length, m.shape->fault);
  } else if (m.unterminated && m.shape->unterminated) {
    Malformed(p, length, m.shape->unterminated);
  } else {
    switch (p[0]) {
      case 0x1B: Esc(p, length); break;
      case 0x1C: Fs(p, length); break;
      case 0x1D: Gs(p, length); break;
      case 0x10: Dle(p, length); break;
      case 0x12: Dc2(p, length); break;
      case 0x1A: Label(p, length, m.shape->header); break;
      case 0x1F: Vendor(p, length); break;
      default: break;  // a maintenance packet is not print data
    }
  }
  return Done(length);
}

void Interpreter::Truncated(const uint8_t *p, size_t n) {
  log_.Skip(offset_, p, n, "the data ends inside this command");
  offset_ += n;
}

void Interpreter::Unsupported(const uint8_t *p, size_t n, const char *what) {
  log_.Skip(offset_, p, n, std::string("not supported by this printer: ") + what);
}

void Interpreter::Malformed(const uint8_t *p, size_t n, const std::string &why) { log_.Skip(offset_, p, n, why); }

void Interpreter::Record(std::string_view what, std::string_view fields) { log_.Record(offset_, what, fields); }

void Interpreter::Emit(const char *kind, const Bitmap *picture, std::string extra) {
  // jobs_ is raised first, so jobs count from 1 and the first receipt file is receipt-0001.png.
  ++jobs_;
  std::string file;
  if (picture) {
    std::string size = "\"width\":" + std::to_string(picture->Width()) +
                       ",\"height\":" + std::to_string(picture->Height());
    // Width and height come first in the job's JSON fields, ahead of any fields the caller passed
    // in.
    extra = extra.empty() ? size : size + "," + extra;
    if (!options_.outDir.empty()) {
      char name[48];
      std::snprintf(name, sizeof name, "%s-%04d.png", kind, jobs_);
      std::string path = options_.outDir + "/" + name;
      std::string error;
      if (WritePngFile(path, *picture, &error))
        file = std::move(path);
      else
        extra += ",\"error\":" + JsonString(error);
    }
  }
  // The file field stays empty when there is no output directory or the PNG could not be written.
  if (onJob_) onJob_(log_.TakeLine(jobs_, kind, file, extra));
}

void Interpreter::EmitReceipt(const char *end) {
  // Unused paper emits no job, so a cut with nothing printed produces no empty receipt.
  if (!paper_.Used()) return;
  const Bitmap picture = paper_.TakePicture();
  Emit("receipt", &picture, "\"end\":" + JsonString(end));
}

void Interpreter::Finish() {
  // The pending standard-mode line is fed out first so that it ends up on the final receipt.
  if (!pageMode_ && !paper_.LineEmpty()) LineFeed();
  EmitReceipt("end of data");
  if (pageMode_ && pageDrawn_) Record("page not printed", "\"reason\":\"end of data\"");
  if (label_.open) Record("label page not printed", "\"reason\":\"end of data\"");
  label_.open = false;
  // The log goes out last, and only when it holds entries.
  if (!log_.Empty()) Emit("log", nullptr, {});
}

}  // namespace rwsim
