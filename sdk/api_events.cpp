// The 16 exported subscription functions.
#include "base/never_destroyed.h"
#include "sdk/call_frame.h"
#include "sdk/events.h"

namespace rw {
// The lists are built on the first call. A function-local static makes that construction happen
// once, even when first calls arrive on several threads.
Events &GlobalEvents() {
  static NeverDestroyed<Events> events;
  return events.Get();
}
}  // namespace rw

using rw::GlobalEvents;
using rw::Guarded;

// Each function below uses one list of GlobalEvents(). The port events are opened, openFailed,
// closed, received and written; the printer events are printed, printerReceived and status. The
// list's own Add or Remove result is returned unchanged, and 0 is the value given to Guarded for a
// failed call.
int JX_Port_AddOnPortOpenedEvent(JX_PortOpenedCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().opened.Add(cb, priv); }); }
int JX_Port_AddOnPortOpenFailedEvent(JX_PortOpenFailedCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().openFailed.Add(cb, priv); }); }
int JX_Port_AddOnPortClosedEvent(JX_PortClosedCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().closed.Add(cb, priv); }); }
int JX_Port_AddOnPortReceivedEvent(JX_PortReceivedCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().received.Add(cb, priv); }); }
int JX_Port_AddOnPortWrittenEvent(JX_PortWrittenCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().written.Add(cb, priv); }); }
// Remove takes only the callback and not the private pointer, so the list picks the entry to drop
// by the callback alone.
int JX_Port_RemoveOnPortOpenedEvent(JX_PortOpenedCallback cb) { return Guarded(0, [&] { return GlobalEvents().opened.Remove(cb); }); }
int JX_Port_RemoveOnPortOpenFailedEvent(JX_PortOpenFailedCallback cb) { return Guarded(0, [&] { return GlobalEvents().openFailed.Remove(cb); }); }
int JX_Port_RemoveOnPortClosedEvent(JX_PortClosedCallback cb) { return Guarded(0, [&] { return GlobalEvents().closed.Remove(cb); }); }
int JX_Port_RemoveOnPortReceivedEvent(JX_PortReceivedCallback cb) { return Guarded(0, [&] { return GlobalEvents().received.Remove(cb); }); }
int JX_Port_RemoveOnPortWrittenEvent(JX_PortWrittenCallback cb) { return Guarded(0, [&] { return GlobalEvents().written.Remove(cb); }); }
// Printer events have lists of their own: printerReceived is separate from the port's received
// list, so removing a callback from one leaves it in the other.
int JX_Printer_AddOnPrinterPrintedEvent(JX_PrinterPrintedCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().printed.Add(cb, priv); }); }
int JX_Printer_AddOnPrinterReceivedEvent(JX_PrinterReceivedCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().printerReceived.Add(cb, priv); }); }
int JX_Printer_AddOnPrinterStatusEvent(JX_PrinterStatusCallback cb, void *priv) { return Guarded(0, [&] { return GlobalEvents().status.Add(cb, priv); }); }
int JX_Printer_RemoveOnPrinterPrintedEvent(JX_PrinterPrintedCallback cb) { return Guarded(0, [&] { return GlobalEvents().printed.Remove(cb); }); }
int JX_Printer_RemoveOnPrinterReceivedEvent(JX_PrinterReceivedCallback cb) { return Guarded(0, [&] { return GlobalEvents().printerReceived.Remove(cb); }); }
int JX_Printer_RemoveOnPrinterStatusEvent(JX_PrinterStatusCallback cb) { return Guarded(0, [&] { return GlobalEvents().status.Remove(cb); }); }
