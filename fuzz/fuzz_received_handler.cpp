// Random chunks from a hostile printer into the received handler: the
// status parser, the record, the ring and the events must never misbehave,
// and the ring never holds more than it can.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rollwise.h"
#include "sdk/received_handler.h"
#include "sdk/registry.h"

namespace {

size_t g_seen = 0;
void CountBytes(JX_HANDLE, const unsigned char *, int n, void *) { g_seen += static_cast<size_t>(n); }
void OnStatus(JX_HANDLE, uint64_t, uint64_t, void *) {}
void OnCounter(JX_HANDLE, unsigned, void *) {}

JX_HANDLE Handle() {
  static JX_HANDLE h = [] {
    JX_Port_AddOnPortReceivedEvent(CountBytes, nullptr);
    JX_Printer_AddOnPrinterStatusEvent(OnStatus, nullptr);
    JX_Printer_AddOnPrinterPrintedEvent(OnCounter, nullptr);
    JX_Printer_AddOnPrinterReceivedEvent(OnCounter, nullptr);
    return JX_Port_OpenMemoryBuffer(64);
  }();
  return h;
}

}  // namespace

// The first byte of each chunk is its length (0: the rest in one chunk);
// a length byte of 0xFF empties the ring as a reader would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  JX_HANDLE h = Handle();
  size_t at = 0;
  g_seen = 0;
  size_t fed = 0;
  while (at < size) {
    const uint8_t lead = data[at++];
    if (lead == 0xFF) {
      JX_Port_SkipAvailable(h);
      continue;
    }
    size_t n = lead == 0 ? size - at : (lead < size - at ? lead : size - at);
    if (n == 0) break;
    rw::OnPortReceived(data + at, static_cast<int>(n), h);
    fed += n;
    at += n;
    int held = JX_Port_Available(h);
    if (held < 0 || held > 16383) std::abort();
  }
  if (g_seen != fed) std::abort();
  uint64_t e, i, t;
  unsigned c;
  double a, b;
  int r1, r2, r3;
  JX_Printer_GetPrinterStatusInfo(h, &e, &i, &t);
  JX_Printer_GetPrinterPrintedInfo(h, &c, &t);
  JX_Printer_GetPrinterResolutionInfo(h, &r1, &r2, &r3);
  JX_Printer_GetPrinterLabelPositionAdjustmentInfo(h, &a, &b, &t);
  return 0;
}
