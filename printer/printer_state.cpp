#include "printer/printer_state.h"

#include <memory>

namespace rw {
namespace {
constexpr unsigned kPackageWriteTimeoutMs = 10000;

bool WriteWhole(Handle &h, std::span<const uint8_t> bytes, unsigned timeout) {
  VqIO *port = h.Active();
  return port && port->Write(bytes.data(), static_cast<int>(bytes.size()), timeout) == static_cast<int>(bytes.size());
}
}  // namespace

PrinterState &PrinterOf(Handle &h) {
  return h.printerSlot.GetOrMake<PrinterState>([] { return std::make_unique<PrinterState>(); });
}

bool WriteCommand(Handle &h, std::span<const uint8_t> bytes) {
  return WriteWhole(h, bytes, h.commandWriteTimeoutMs.load(std::memory_order_relaxed));
}

bool WritePackage(Handle &h, std::span<const uint8_t> bytes) { return WriteWhole(h, bytes, kPackageWriteTimeoutMs); }

}  // namespace rw
