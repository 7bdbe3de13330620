// GS commands, real-time (DLE) and DC2 commands.
#include <algorithm>

#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
namespace {

uint16_t LE16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LE32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void Interpreter::Cut(const char *how, int feed) {
  if (pageMode_) {
    Record("cut ignored", "\"reason\":\"page mode\"");
    return;
  }
  if (!paper_.LineEmpty()) PrintPendingLine();
  if (feed > 0) FeedDots(feed);
  EmitReceipt(how);
}

Interpreter::StepResult Interpreter::Gs(const uint8_t *p, size_t n) {
  if (n < 2) return More(2);
  switch (p[1]) {
    case 0x21: case 0x42: case 0x48: case 0x49: case 0x61: case 0x62: case 0x72: case 0x45:
    case 0x54: case 0x5A: case 0x7C: case 0x66: case 0x68: case 0x77: case 0x2F: case 0x56:
      if (n < 3) return More(3);
      break;
    case 0x24: case 0x5C: case 0x4C: case 0x50: case 0x57:
      if (n < 4) return More(4);
      break;
  }
  const uint8_t a = n >= 3 ? p[2] : 0;
  switch (p[1]) {
    case 0x0C:
      if (!pageMode_ && !paper_.LineEmpty()) PrintPendingLine();
      Record("feed to black mark");
      return Done(2);
    case 0x21:
      style_.scaleW = ((a >> 4) & 7) + 1;
      style_.scaleH = (a & 7) + 1;
      return Done(3);
    case 0x24:
      if (pageMode_) pageV_ = LE16(p + 2);
      return Done(4);
    case 0x5C:
      if (pageMode_) pageV_ += int16_t(LE16(p + 2));
      return Done(4);
    case 0x27: {
      if (n < 3) return More(3);
      const size_t length = 3 + 4 * size_t(a);
      if (n < length) return More(length);
      HorizontalLines(p, length);
      return Done(length);
    }
    case 0x28: return GsParen(p, n);
    case 0x2A: {
      if (n < 4) return More(4);
      const size_t length = 4 + size_t(p[2]) * p[3] * 8;
      if (n < length) return More(length);
      return Unsupported(p, length, "downloaded bit images");
    }
    case 0x2F: return Unsupported(p, 3, "downloaded bit images");
    case 0x38: {
      if (n < 3) return More(3);
      if (p[2] != 'L') return Unknown(p, n);
      if (n < 7) return More(7);
      const uint64_t length = 7 + uint64_t(LE32(p + 3));
      if (length > kMaxCommandBytes) return Refused(p, 7, length);
      if (n < length) return More(size_t(length));
      Graphics(p, size_t(length), 7);
      return Done(size_t(length));
    }
    case 0x3A: return Done(2);
    case 0x42: style_.reverse = a & 1; return Done(3);
    case 0x48: barcode_.hriPosition = (a >= '0' ? a - '0' : a) & 3; return Done(3);
    case 0x66: barcode_.hriFont = a == 1 || a == '1'; return Done(3);
    case 0x68:
      if (a > 0) barcode_.height = a;
      return Done(3);
    case 0x77:
      if (a >= 1 && a <= 16) barcode_.unit = a;
      return Done(3);
    case 0x49: case 0x61: case 0x62: case 0x72: case 0x45: case 0x54: case 0x5A: case 0x7C:
      return Done(3);
    case 0x4C: leftMargin_ = LE16(p + 2); return Done(4);
    case 0x57: areaWidth_ = LE16(p + 2); return Done(4);
    case 0x50:
      Record("motion units", "\"x\":" + std::to_string(p[2]) + ",\"y\":" + std::to_string(p[3]));
      return Done(4);
    case 0x56:
      switch (a) {
        case 0: case '0': Cut("full cut", 0); return Done(3);
        case 1: case '1': Cut("partial cut", 0); return Done(3);
        case 65: case 66: case 97: case 98: case 103: case 104:
          if (n < 4) return More(4);
          Cut(a & 1 ? "full cut" : "partial cut", p[3]);
          return Done(4);
        default:
          return Malformed(p, 3, "unknown cut mode");
      }
    case 0x5E:
      if (n < 5) return More(5);
      return Done(5);
    case 0x67:
      if (n < 3) return More(3);
      if (a != 0x30 && a != 0x32) return Unknown(p, n);
      if (n < 6) return More(6);
      return Done(6);
    case 0x6B: return Barcode(p, n);
    case 0x76: {
      if (n < 3) return More(3);
      if (p[2] != '0') return Unknown(p, n);
      if (n < 8) return More(8);
      const uint64_t length = 8 + uint64_t(LE16(p + 4)) * LE16(p + 6);
      if (length > kMaxCommandBytes) return Refused(p, 8, length);
      if (n < length) return More(size_t(length));
      RasterBlock(p, size_t(length));
      return Done(size_t(length));
    }
    default:
      return Unknown(p, n);
  }
}

Interpreter::StepResult Interpreter::GsParen(const uint8_t *p, size_t n) {
  if (n < 5) return More(5);
  const size_t length = 5 + LE16(p + 3);
  if (n < length) return More(length);
  switch (p[2]) {
    case 'k': Symbols2D(p, length); return Done(length);
    case 'H': return Done(length);  // process-ID request: answered by the transport, not printed
    case 'F': BlackMarkPosition(p, length); return Done(length);
    case 'L': Graphics(p, length, 5); return Done(length);
    default: return Unsupported(p, length, "GS ( functions");
  }
}

void Interpreter::BlackMarkPosition(const uint8_t *p, size_t n) {
  if (n != 9 || (p[5] != 1 && p[5] != 2)) {
    Malformed(p, n, "black mark position takes a = 1 or 2 and three bytes");
    return;
  }
  const int dots = (p[6] ? -1 : 1) * int(LE16(p + 7));
  Record(p[5] == 1 ? "black mark print position" : "black mark cut position", "\"dots\":" + std::to_string(dots));
}

Interpreter::StepResult Interpreter::Dle(const uint8_t *p, size_t n) {
  if (n < 2) return More(2);
  switch (p[1]) {
    case 0x04:  // real-time status: the transport answers it
      if (n < 3) return More(3);
      return Done(3);
    case 0x05:
      if (n < 3) return More(3);
      if (p[2] != 0xFF) return Done(3);
      if (n < 5) return More(5);
      if (!paper_.LineEmpty() || (pageMode_ && pageDrawn_)) Record("buffer cleared", "\"discarded\":true");
      paper_.DiscardLine();
      if (pageMode_) {
        page_.Clear();
        pageDrawn_ = false;
      }
      return Done(5);
    case 0x14:
      if (n < 3) return More(3);
      switch (p[2]) {
        case 1:
          if (n < 5) return More(5);
          Record("drawer", "\"pin\":" + std::to_string(p[3]) + ",\"onMs\":" + std::to_string(p[4] * 100) +
                               ",\"offMs\":" + std::to_string(p[4] * 100));
          return Done(5);
        case 2: if (n < 5) return More(5); return Done(5);
        case 7: if (n < 4) return More(4); return Done(4);
        case 8: if (n < 10) return More(10); return Done(10);
        default: return Malformed(p, 3, "unknown real-time function");
      }
    default:
      log_.Skip(offset_, p, 1, "unknown command");
      return Done(1);
  }
}

Interpreter::StepResult Interpreter::Dc2(const uint8_t *p, size_t n) {
  if (n < 2) return More(2);
  switch (p[1]) {
    case 0x23:
      if (n < 3) return More(3);
      Record("print density", "\"level\":" + std::to_string(p[2]));
      return Done(3);
    case 0x54:
      Record("self-test page");
      return Done(2);
    default:
      log_.Skip(offset_, p, 1, "unknown command");
      return Done(1);
  }
}

}  // namespace rwsim
