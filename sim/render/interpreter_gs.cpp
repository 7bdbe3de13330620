// GS commands, real-time (DLE) and DC2 commands.
#include <algorithm>

#include "base/byte_order.h"
#include "sim/render/interpreter.h"

namespace rwsim {
void Interpreter::Cut(const char *how, int feed) {
  // In page mode a cut is only recorded; the page and the paper are left as they are.
  if (pageMode_) {
    Record("cut ignored", "\"reason\":\"page mode\"");
    return;
  }
  // The pending line is printed before the feed, so it ends up on the receipt that this cut
  // closes.
  if (!paper_.LineEmpty()) PrintPendingLine();
  if (feed > 0) FeedDots(feed);
  EmitReceipt(how);
}

void Interpreter::Gs(const uint8_t *p, size_t n) {
  // a is 0 for a two-byte GS command that has no parameter.
  const uint8_t a = n >= 3 ? p[2] : 0;
  switch (p[1]) {
    case 0x0C:
      if (!pageMode_ && !paper_.LineEmpty()) PrintPendingLine();
      Record("feed to black mark");
      return;
    case 0x21:
      // For example, a = 0x11 gives width 2 and height 2. Each nibble is masked to three bits, so
      // both scales range from 1 to 8.
      style_.scaleW = ((a >> 4) & 7) + 1;
      style_.scaleH = (a & 7) + 1;
      return;
    case 0x24:
      if (pageMode_) pageV_ = rw::Le16(p + 2);
      return;
    case 0x5C:
      // The offset is signed, so FFFFh moves the vertical position up one dot.
      if (pageMode_) pageV_ += int16_t(rw::Le16(p + 2));
      return;
    case 0x27: HorizontalLines(p, n); return;
    case 0x28: GsParen(p, n); return;
    case 0x2A: case 0x2F: Unsupported(p, n, "downloaded bit images"); return;
    case 0x38: Graphics(p, n, 7); return;
    case 0x42: style_.reverse = a & 1; return;
    // Both 0-3 and the ASCII digits '0'-'3' are accepted; masking with 3 keeps the value in range.
    case 0x48: barcode_.hriPosition = (a >= '0' ? a - '0' : a) & 3; return;
    case 0x66: barcode_.hriFont = a == 1 || a == '1'; return;
    case 0x68:
      // A height of 0 is ignored, and the previous height stays.
      if (a > 0) barcode_.height = a;
      return;
    case 0x77:
      if (a >= 1 && a <= 16) barcode_.unit = a;
      return;
    case 0x4C: leftMargin_ = rw::Le16(p + 2); return;
    case 0x57: areaWidth_ = rw::Le16(p + 2); return;
    case 0x50: Record("motion units", "\"x\":" + std::to_string(p[2]) + ",\"y\":" + std::to_string(p[3])); return;
    case 0x56:
      // The three-byte form has no feed and cuts fully on 0 or '0'. In the longer form, the low
      // bit of a picks a full cut and p[3] gives the dots fed before the cut.
      if (n == 3)
        Cut(a == 0 || a == '0' ? "full cut" : "partial cut", 0);
      else
        Cut(a & 1 ? "full cut" : "partial cut", p[3]);
      return;
    case 0x6B: Barcode(p, n); return;
    case 0x76: RasterBlock(p, n); return;
    default: return;  // known to the printer, nothing to draw (GS :, I, a, b, r, E, T, Z, |, ^, g)
  }
}

void Interpreter::GsParen(const uint8_t *p, size_t n) {
  switch (p[2]) {
    case 'k': Symbols2D(p, n); return;
    case 'H': return;  // process-ID request: answered by the transport, not printed
    case 'F': BlackMarkPosition(p, n); return;
    case 'L': Graphics(p, n, 5); return;
    default: Unsupported(p, n, "GS ( functions"); return;
  }
}

void Interpreter::BlackMarkPosition(const uint8_t *p, size_t n) {
  // Only the nine-byte form is accepted.
  if (n != 9 || (p[5] != 1 && p[5] != 2)) {
    Malformed(p, n, "black mark position takes a = 1 or 2 and three bytes");
    return;
  }
  // A nonzero p[6] makes the distance negative: p[6] = 1 with bytes 10 00 records -16.
  const int dots = (p[6] ? -1 : 1) * int(rw::Le16(p + 7));
  Record(p[5] == 1 ? "black mark print position" : "black mark cut position", "\"dots\":" + std::to_string(dots));
}

void Interpreter::Dle(const uint8_t *p, size_t n) {
  switch (p[1]) {
    case 0x05:  // DLE ENQ FF 01 02 clears the buffer
      // Only the exact five-byte form clears. The clear is recorded only when it actually threw
      // away a pending line or a drawn page.
      if (n != 5) return;
      if (!paper_.LineEmpty() || (pageMode_ && pageDrawn_)) Record("buffer cleared", "\"discarded\":true");
      paper_.DiscardLine();
      if (pageMode_) {
        page_.Clear();
        pageDrawn_ = false;
      }
      return;
    case 0x14:
      // The pulse byte p[4] counts in units of 100 ms, so 5 is recorded as 500.
      if (p[2] == 1)
        Record("drawer", "\"pin\":" + std::to_string(p[3]) + ",\"onMs\":" + std::to_string(p[4] * 100) +
                             ",\"offMs\":" + std::to_string(p[4] * 100));
      return;
    default: return;  // real-time status: the transport answers it
  }
}

void Interpreter::Dc2(const uint8_t *p, size_t n) {
  // DC2 # sets the density; every other DC2 command that reaches here is recorded as a self-test
  // page.
  if (p[1] == 0x23)
    Record("print density", "\"level\":" + std::to_string(p[2]));
  else
    Record("self-test page");
}

}  // namespace rwsim
