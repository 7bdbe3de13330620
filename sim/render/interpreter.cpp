#include "sim/render/interpreter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sim/render/png_writer.h"
#include "sim/render/render_limits.h"

namespace rwsim {

Interpreter::Interpreter(EngineOptions options, std::function<void(const std::string &)> onJob)
    : options_(std::move(options)),
      onJob_(std::move(onJob)),
      maxReceiptRows_(0),
      areaWidth_(0),
      paper_(std::clamp(options_.widthDots, kMinWidthDots, kMaxWidthDots)),
      page_(std::clamp(options_.widthDots, kMinWidthDots, kMaxWidthDots)) {
  options_.widthDots = paper_.Width();
  maxReceiptRows_ = int(std::min<size_t>(kMaxReceiptRows, kMaxReceiptDots / size_t(options_.widthDots)));
  areaWidth_ = options_.widthDots;
}

Interpreter::StepResult Interpreter::Step(const uint8_t *p, size_t n, bool atEnd) {
  const uint8_t b = p[0];
  StepResult result;
  if (b >= 0x20) {
    result = Character(p, n, atEnd);
  } else {
    switch (b) {
      case 0x0A: LineFeed(); result = Done(1); break;
      case 0x09: Tab(); result = Done(1); break;
      case 0x0C:
        // FF prints the page and leaves page mode; in standard mode it
        // prints the line buffer.
        if (pageMode_) {
          PrintPage("form feed");
          LeavePageMode(true);
        } else if (!paper_.LineEmpty()) {
          LineFeed();
        }
        result = Done(1);
        break;
      case 0x18:  // CAN clears the page
        if (pageMode_) {
          page_.Clear();
          pageDrawn_ = false;
        }
        result = Done(1);
        break;
      case 0x1B: result = Esc(p, n); break;
      case 0x1C: result = Fs(p, n); break;
      case 0x1D: result = Gs(p, n); break;
      case 0x10: result = Dle(p, n); break;
      case 0x12: result = Dc2(p, n); break;
      case 0x1A: result = Label(p, n); break;
      case 0x1F: result = Vendor(p, n); break;
      case 0x03: result = Maintenance(p, n); break;
      default: result = Done(1); break;  // CR, NUL and the other controls do nothing
    }
  }
  offset_ += result.used;
  return result;
}

void Interpreter::Truncated(const uint8_t *p, size_t n) {
  log_.Skip(offset_, p, n, "the data ends inside this command");
  offset_ += n;
}

Interpreter::StepResult Interpreter::Unknown(const uint8_t *p, size_t n) {
  // An unknown sequence takes its introducer and the byte after it, unless
  // that byte starts a command of its own.
  size_t take = 2;
  if (n < 2) return More(2);
  switch (p[1]) {
    case 0x10: case 0x12: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1F: take = 1; break;
  }
  log_.Skip(offset_, p, take, "unknown command");
  return Done(take);
}

Interpreter::StepResult Interpreter::Unsupported(const uint8_t *p, size_t n, const char *what) {
  log_.Skip(offset_, p, n, std::string("not supported by this printer: ") + what);
  return Done(n);
}

Interpreter::StepResult Interpreter::Malformed(const uint8_t *p, size_t n, const std::string &why) {
  log_.Skip(offset_, p, n, why);
  return Done(n);
}

Interpreter::StepResult Interpreter::Refused(const uint8_t *p, size_t header, uint64_t declared) {
  log_.Skip(offset_, p, header,
            "refused: declares " + std::to_string(declared) + " bytes, over the limit of " +
                std::to_string(kMaxCommandBytes));
  return Done(header);
}

void Interpreter::Record(std::string_view what, std::string_view fields) { log_.Record(offset_, what, fields); }

Interpreter::StepResult Interpreter::Maintenance(const uint8_t *p, size_t n) {
  // A maintenance packet (start byte 03, 12-byte header with its own check)
  // is not print data; a lone 03 is an ordinary control character.
  if (n < 12) return More(12);
  uint8_t check = 0;
  for (int i = 0; i < 10; ++i) check ^= p[i];
  if (check != p[10]) return Done(1);
  const size_t length = 12 + size_t(p[8] | p[9] << 8);
  if (n < length) return More(length);
  return Done(length);
}

void Interpreter::Emit(const char *kind, const Bitmap *picture, std::string extra) {
  ++jobs_;
  std::string file;
  if (picture) {
    std::string size = "\"width\":" + std::to_string(picture->Width()) +
                       ",\"height\":" + std::to_string(picture->Height());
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
  if (onJob_) onJob_(log_.TakeLine(jobs_, kind, file, extra));
}

void Interpreter::EmitReceipt(const char *end) {
  if (!paper_.Used()) return;
  const Bitmap picture = paper_.TakePicture();
  Emit("receipt", &picture, "\"end\":" + JsonString(end));
}

void Interpreter::Finish() {
  if (!pageMode_ && !paper_.LineEmpty()) LineFeed();
  EmitReceipt("end of data");
  if (pageMode_ && pageDrawn_) Record("page not printed", "\"reason\":\"end of data\"");
  if (label_.open) Record("label page not printed", "\"reason\":\"end of data\"");
  label_.open = false;
  if (!log_.Empty()) Emit("log", nullptr, {});
}

}  // namespace rwsim
