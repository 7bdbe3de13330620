/*
 * Keeps per-handle printer state, created lazily in the handle's printer slot, and the single
 * write path that commands and settings packages share. WriteCommand and WritePackage differ only
 * in time-out and in the name used in the reason text. WriteWhole checks the active port and
 * writes once. On a short write it records a closed, I/O or time-out reason.
 */
#include "printer/printer_state.h"

#include <memory>

#include "base/last_error.h"
#include "rollwise.h"

namespace rw {
namespace {
constexpr unsigned kPackageWriteTimeoutMs = 10000;
}  // namespace

PrinterState &PrinterOf(Handle &h) {
  return h.printerSlot.GetOrMake<PrinterState>([] { return std::make_unique<PrinterState>(); });
}

// The port records the most specific reason it knows; this only says what
// the caller was doing when it records none.
bool WriteWhole(Handle &h, std::span<const uint8_t> bytes, unsigned timeoutMs, const char *what) {
  VqIO *port = h.Active();
  if (port == nullptr || !port->IsOpened()) {
    SetLastError(ROLLWISE_E_CLOSED, "the port is closed: %s was not sent", what);
    return false;
  }
  const int n = port->Write(bytes.data(), static_cast<int>(bytes.size()), timeoutMs);
  // Only a complete write counts; a partial write is not resumed.
  if (n == static_cast<int>(bytes.size())) return true;
  // Closure is checked first, so a port that closed mid-write is reported as closed even if it
  // also returned a negative count.
  if (!port->IsOpened())
    SetLastErrorIfNone(ROLLWISE_E_CLOSED, "the port closed while %s was sent", what);
  else if (n < 0)
    SetLastErrorIfNone(ROLLWISE_E_IO, "the port refused %s (%zu bytes)", what, bytes.size());
  else
    SetLastErrorIfNone(ROLLWISE_E_TIMEOUT, "%s did not go out whole: %d of %zu bytes within %u ms", what, n,
                       bytes.size(), timeoutMs);
  return false;
}

bool WriteCommand(Handle &h, std::span<const uint8_t> bytes) {
  return WriteWhole(h, bytes, h.commandWriteTimeoutMs.load(std::memory_order_relaxed), "the command");
}

bool WritePackage(Handle &h, std::span<const uint8_t> bytes) {
  return WriteWhole(h, bytes, kPackageWriteTimeoutMs, "the settings package");
}

}  // namespace rw
