#include "sim/command_framer.h"

#include <algorithm>
#include <cstring>

namespace rwsim {
namespace {

// The same bounds as the print engine: a longer declaration is refused
// there, and the bytes after its header are read as commands again.
constexpr uint64_t kLongestCommand = 4u << 20;
constexpr size_t kLongestText = 8192;

constexpr uint8_t ETX = 0x03, DLE = 0x10, DC2 = 0x12, SUB = 0x1A, ESC = 0x1B, FS = 0x1C, GS = 0x1D, US = 0x1F;

bool Introducer(uint8_t b) { return b == DLE || b == DC2 || b == SUB || b == ESC || b == FS || b == GS || b == US; }
bool Watched(uint8_t b) { return b == ETX || b == DLE || b == US; }
uint32_t LE16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t LE32(const uint8_t *p) { return LE16(p) | LE16(p + 2) << 16; }

// What the header read so far says about the command.
struct Shape {
  size_t header = 0;     // bytes of the whole header; 0: not a command this reader knows
  uint64_t payload = 0;  // bytes after the header (known once the header is complete)
  bool text = false;     // a zero-terminated argument follows the header
  int segments = 0;      // double QR: codes that follow, each with its own header
};

Shape Fixed(size_t header) { return Shape{header, 0, false, 0}; }

Shape Esc(const uint8_t *h, size_t len) {
  switch (h[1]) {
    case '@': case 'L': case 'S': case 'i': case 'm': case 0x0C: case '2': case '<':
      return Fixed(2);
    case 0x20: case 0x21: case 0x25: case 0x2D: case 0x33: case 0x3D: case 0x3F: case 0x39:
    case 0x45: case 0x47: case 0x4A: case 0x4D: case 0x52: case 0x54: case 0x55: case 0x56:
    case 0x61: case 0x64: case 0x65: case 0x72: case 0x74: case 0x7B:
      return Fixed(3);
    case '$': case '\\': case 'B': case 'c':
      return Fixed(4);
    case 'p': return Fixed(5);
    case 'W': return Fixed(10);
    case 'D': return Shape{2, 0, true, 0};
    case '*': {
      Shape s = Fixed(5);
      if (len >= 5) s.payload = uint64_t(LE16(h + 3)) * (h[2] >= 32 ? 3 : 1);
      return s;
    }
    default: return {};
  }
}

Shape Gs(const uint8_t *h, size_t len) {
  switch (h[1]) {
    case 0x0C: return Fixed(2);
    case 0x21: case 0x42: case 0x48: case 0x49: case 0x61: case 0x62: case 0x72: case 0x45:
    case 0x54: case 0x5A: case 0x7C: case 0x66: case 0x68: case 0x77: case 0x2F:
      return Fixed(3);
    case 0x56:  // GS V m, and a feed byte for the feed-and-cut forms
      if (len < 3) return Fixed(3);
      return Fixed((h[2] >= 65 && h[2] <= 66) || (h[2] >= 97 && h[2] <= 98) || (h[2] >= 103 && h[2] <= 104) ? 4 : 3);
    case 0x24: case 0x5C: case 0x4C: case 0x50: case 0x57:
      return Fixed(4);
    case 0x27: {  // GS ' k, then k segments of four bytes
      Shape s = Fixed(3);
      if (len >= 3) s.payload = 4u * h[2];
      return s;
    }
    case 0x28: {  // GS ( fn pL pH, then p bytes
      Shape s = Fixed(5);
      if (len >= 5) s.payload = LE16(h + 3);
      return s;
    }
    case 0x38: {  // GS 8 L p1..p4, then p bytes
      if (len < 3) return Fixed(3);
      if (h[2] != 'L') return {};
      Shape s = Fixed(7);
      if (len >= 7) s.payload = LE32(h + 3);
      return s;
    }
    case 0x2A: {  // GS * x y: x * y * 8 bytes
      Shape s = Fixed(4);
      if (len >= 4) s.payload = uint64_t(h[2]) * h[3] * 8;
      return s;
    }
    case 0x76: {  // GS v 0 m xL xH yL yH, then x * y bytes
      if (len < 3) return Fixed(3);
      if (h[2] != '0') return {};
      Shape s = Fixed(8);
      if (len >= 8) s.payload = uint64_t(LE16(h + 4)) * LE16(h + 6);
      return s;
    }
    case 0x6B: {  // GS k m
      if (len < 3) return Fixed(3);
      if (h[2] <= 6) return Shape{3, 0, true, 0};
      if (h[2] == 97) {  // the printer's QR command: v e nL nH, then n bytes
        Shape s = Fixed(7);
        if (len >= 7) s.payload = LE16(h + 5);
        return s;
      }
      Shape s = Fixed(4);
      if (len >= 4) s.payload = h[3];
      return s;
    }
    default: return {};
  }
}

Shape Fs(const uint8_t *h) {
  switch (h[1]) {
    case '.': case '&': return Fixed(2);
    case '-': case 'C': case 'W': case '!': return Fixed(3);
    case 'S': case 'p': return Fixed(4);
    default: return {};
  }
}

Shape Dle(const uint8_t *h, size_t len) {
  switch (h[1]) {
    case 0x04: return Fixed(3);
    case 0x05:
      if (len < 3) return Fixed(3);
      return Fixed(h[2] == 0xFF ? 5 : 3);
    case 0x14:  // DLE DC4 fn: the drawer pulse and the other functions
      if (len < 3) return Fixed(3);
      return Fixed(h[2] == 7 ? 4 : h[2] == 8 ? 10 : 5);
    default: return {};
  }
}

Shape Us(const uint8_t *h, size_t len) {
  switch (h[1]) {
    case 0x28: {  // US ( fn pL pH, then p bytes
      Shape s = Fixed(5);
      if (len >= 5) s.payload = LE16(h + 3);
      return s;
    }
    case 0x51: {  // US Q n size, then n codes
      Shape s = Fixed(4);
      if (len >= 4) s.segments = h[2];
      return s;
    }
    case 0x53: {  // settings package: ten header bytes, a length, the slots and their check
      Shape s = Fixed(11);
      if (len >= 11) s.payload = uint64_t(h[10]) + 1;
      return s;
    }
    case 0x1B:  // black-mark settings: US ESC US 80 04 05 06 n / 81 04 05 06 nL nH
      if (len < 4) return Fixed(4);
      if (h[2] != US || (h[3] != 0x80 && h[3] != 0x81)) return {};
      return Fixed(h[3] == 0x80 ? 8 : 9);
    case 0x63: return Fixed(2);
    default: return {};
  }
}

Shape Label(const uint8_t *h, size_t len) {
  switch (h[1]) {
    case 0x5B: case 0x2A: return Fixed(12);
    case 0x4F: return Fixed(4);
    case 0x0C: return Fixed(3);
    case 0x26: case 0x5C: return Fixed(14);
    case 0x54: case 0x30: case 0x31: return Shape{11, 0, true, 0};
    case 0x21: {  // images: 01 x y w h 00 00 and h rows of w / 8 bytes, or FF x y w h n32 and n bytes
      if (len < 3) return Fixed(3);
      if (h[2] == 0x01) {
        Shape s = Fixed(13);
        if (len >= 13) s.payload = (uint64_t(LE16(h + 7)) + 7) / 8 * LE16(h + 9);
        return s;
      }
      if (h[2] == 0xFF) {
        Shape s = Fixed(15);
        if (len >= 15) s.payload = LE32(h + 11);
        return s;
      }
      return {};
    }
    default: return {};
  }
}

Shape Read(const uint8_t *h, size_t len) {
  switch (h[0]) {
    case ESC: return Esc(h, len);
    case GS: return Gs(h, len);
    case FS: return Fs(h);
    case DLE: return Dle(h, len);
    case DC2: return h[1] == 'T' ? Fixed(2) : h[1] == '#' ? Fixed(3) : Shape{};
    case US: return Us(h, len);
    case SUB: return Label(h, len);
    default: return {};
  }
}

}  // namespace

void CommandFramer::Reset() {
  state_ = State::kStart;
  headLength_ = 0;
  left_ = 0;
  textLength_ = 0;
  segmentsLeft_ = 0;
}

void CommandFramer::Frame(uint64_t payload, bool text) {
  headLength_ = 0;
  if (text) {
    textLength_ = 0;
    state_ = State::kText;
  } else if (payload > 0 && payload <= kLongestCommand) {
    left_ = payload;
    state_ = State::kPayload;
  } else if (segmentsLeft_ > 0) {
    state_ = State::kSegmentHeader;
  } else {
    state_ = State::kStart;
  }
}

void CommandFramer::HeaderByte(uint8_t byte) {
  head_[headLength_++] = byte;
  const Shape shape = Read(head_, headLength_);
  if (shape.header == 0) {  // unknown: the introducer and this byte
    headLength_ = 0;
    state_ = State::kStart;
    return;
  }
  if (headLength_ < shape.header) return;
  segmentsLeft_ = shape.segments;
  Frame(shape.payload, shape.text);
}

size_t CommandFramer::Step(const uint8_t *data, size_t n, bool stopAtWatched) {
  size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::kStart: {
        // Text and other single bytes pass in runs.
        while (i < n && !Introducer(data[i]) && data[i] != ETX) ++i;
        if (i == n) break;
        if (stopAtWatched && Watched(data[i])) return i;
        if (data[i] != ETX) {
          head_[0] = data[i];
          headLength_ = 1;
          state_ = State::kHeader;
        }
        ++i;
        break;
      }
      case State::kHeader:
        // An introducer the command does not know leaves the byte after it
        // alone when that byte begins a command itself; an unknown DLE is
        // a byte of its own.
        if (headLength_ == 1 && (Introducer(data[i]) || head_[0] == DLE)) {
          uint8_t probe[2] = {head_[0], data[i]};
          if (Read(probe, 2).header == 0) {
            headLength_ = 0;
            state_ = State::kStart;
            break;
          }
        }
        HeaderByte(data[i++]);
        break;
      case State::kPayload: {
        const size_t take = size_t(std::min<uint64_t>(left_, n - i));
        i += take;
        left_ -= take;
        if (left_ == 0) Frame(0, false);
        break;
      }
      case State::kText: {
        const void *end = std::memchr(data + i, 0, n - i);
        const size_t upTo = end ? size_t(static_cast<const uint8_t *>(end) - data) + 1 : n;
        textLength_ += upTo - i;
        i = upTo;
        if (end || textLength_ > kLongestText) state_ = State::kStart;
        break;
      }
      case State::kSegmentHeader:
        // x (2), length (2, big-endian), a, b; then the code's data.
        head_[headLength_++] = data[i++];
        if (headLength_ == 6) {
          --segmentsLeft_;
          Frame(uint64_t(head_[2]) << 8 | head_[3], false);
        }
        break;
    }
  }
  return n;
}

size_t CommandFramer::PassOver(const uint8_t *data, size_t n) { return Step(data, n, true); }

void CommandFramer::Take(const uint8_t *data, size_t n) { Step(data, n, false); }

}  // namespace rwsim
