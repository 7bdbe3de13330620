// Any text as a USB printer name: an identifier name that parses is the
// one the interfaces are listed under, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "port/usb_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view name(reinterpret_cast<const char *>(data), size);
  const auto ids = rw::ParseUsbIdentifiers(name);
  if (!ids) return 0;
  if (ids->interfaceNumber > 99) std::abort();
  rw::UsbPrinterInterface printer;
  printer.vendorId = ids->vendorId;
  printer.productId = ids->productId;
  printer.interfaceNumber = ids->interfaceNumber;
  const auto again = rw::ParseUsbIdentifiers(rw::UsbIdentifierName(printer));
  if (!again || again->vendorId != ids->vendorId || again->productId != ids->productId ||
      again->interfaceNumber != ids->interfaceNumber || !rw::MatchesIdentifiers(printer, *ids))
    std::abort();
  return 0;
}
