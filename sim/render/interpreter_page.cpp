// Page mode: entering and leaving it, printing the page, page rectangles.
#include "base/byte_order.h"
#include "sim/render/interpreter.h"

namespace rwsim {
namespace {
}  // namespace

void Interpreter::EnterPageMode() {
  if (pageMode_) return;
  if (!paper_.LineEmpty()) PrintPendingLine();
  pageMode_ = true;
  page_.Reset();
  page_.SetDirection(pageDirection_);
  pageU_ = 0;
  pageV_ = kFirstBaseline;
  pageDrawn_ = false;
}

void Interpreter::LeavePageMode(bool discard) {
  if (!pageMode_) return;
  if (discard && pageDrawn_) Record("page discarded", "\"reason\":\"left page mode before printing\"");
  pageMode_ = false;
  pageDrawn_ = false;
}

void Interpreter::PrintPage(const char *end) {
  Emit("page", &page_.Picture(), "\"end\":" + JsonString(end));
  // The page stays in the buffer (CAN clears it), so it may be printed again.
  pageDrawn_ = false;
}

void Interpreter::PageRectangle(const uint8_t *p, size_t n) {
  // 1F 28 52 0A 00, x1 y1 x2 y2 (big-endian), colour, 01.
  if (n != 15) {
    Malformed(p, n, "page rectangle takes ten bytes");
    return;
  }
  if (!pageMode_) {
    Malformed(p, n, "page rectangle outside page mode");
    return;
  }
  const uint8_t colour = p[13];
  const Paint paint = colour == 0 ? Paint::kWhite : colour == 2 ? Paint::kInvert : Paint::kBlack;
  page_.FillLogical(rw::Be16(p + 5), rw::Be16(p + 7), rw::Be16(p + 9), rw::Be16(p + 11), paint);
  ++log_.Drawn().shapes;
  pageDrawn_ = true;
}

}  // namespace rwsim
