/*
 * Parses and builds the names that open a USB printer, and decides which listed interface a name
 * means. Identifier names have a fixed layout that is checked by position. Product-and-serial keys
 * are built from an interface's strings. Both kinds of name share the ",MI:%02d" suffix used for
 * composite devices. PickByProduct and NameFitsInterface use the same key and prefix tests, so
 * changing either test changes what both of them pick.
 */
#include "port/usb_printer.h"

#include <cstdio>

#include "port/hex_digits.h"

namespace rw {
namespace {

// Layout by position, for example "VID:0x1234,PID:0xABCD,MI:07": the tag is at 0-5, the vendor
// digits at 6-9, ",PID:0x" at 10-16 and the product digits at 17-20. ",MI:" is at 21-24 and its
// two digits are at 25-26.
constexpr size_t kIdentifierLength = 21;               // VID:0x0483,PID:0x5720
constexpr size_t kInterfaceLength = 27;                // ...,MI:01
constexpr std::string_view kVendorTag = "VID:0x", kProductTag = ",PID:0x", kInterfaceTag = ",MI:";

// A negative number (a single-interface device) gives no suffix, and 7 gives ",MI:07".
std::string InterfaceSuffix(int interfaceNumber) {
  if (interfaceNumber < 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, ",MI:%02d", interfaceNumber);
  return text;
}

// An interface without a product string never matches. Otherwise the whole key, including any
// ",MI" suffix, must equal the name.
bool KeyFits(std::string_view name, const UsbPrinterInterface &printer) {
  return !printer.product.empty() && UsbProductSerialKey(printer) == name;
}

// If the name is shorter than the product string, substr returns the whole name, which cannot
// equal the longer product, so there is no match.
bool ProductBegins(std::string_view name, const UsbPrinterInterface &printer) {
  return !printer.product.empty() && name.substr(0, printer.product.size()) == printer.product;
}

}  // namespace

std::optional<UsbIdentifiers> ParseUsbIdentifiers(std::string_view name) {
  // Only the two exact lengths pass. The interface part accepts exactly two decimal digits, so it
  // holds 0 to 99.
  if (name.size() != kIdentifierLength && name.size() != kInterfaceLength) return std::nullopt;
  if (name.substr(0, 6) != kVendorTag || name.substr(10, 7) != kProductTag) return std::nullopt;
  auto vendor = ParseHexDigits(name.substr(6, 4), 4), product = ParseHexDigits(name.substr(17, 4), 4);
  if (!vendor || !product) return std::nullopt;
  // Starts with -1 so that a 21-character name matches any interface.
  UsbIdentifiers ids{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product), -1};
  if (name.size() == kInterfaceLength) {
    if (name.substr(21, 4) != kInterfaceTag) return std::nullopt;
    const char tens = name[25], ones = name[26];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
    ids.interfaceNumber = (tens - '0') * 10 + (ones - '0');
  }
  return ids;
}

std::string UsbIdentifierName(const UsbPrinterInterface &printer) {
  char text[32];
  std::snprintf(text, sizeof text, "VID:0x%04X,PID:0x%04X", printer.vendorId, printer.productId);
  // The digits come out in upper case. A name written in lower case still parses, but it differs
  // from this text.
  return text + InterfaceSuffix(printer.interfaceNumber);
}

bool MatchesIdentifiers(const UsbPrinterInterface &printer, const UsbIdentifiers &wanted) {
  return printer.vendorId == wanted.vendorId && printer.productId == wanted.productId &&
         (wanted.interfaceNumber < 0 || printer.interfaceNumber == wanted.interfaceNumber);
}

std::string UsbProductSerialKey(const UsbPrinterInterface &printer) {
  return printer.product + "\\" + printer.serialNumber + InterfaceSuffix(printer.interfaceNumber);
}

const UsbPrinterInterface *PickByProduct(const std::vector<UsbPrinterInterface> &printers, std::string_view name) {
  const UsbPrinterInterface *byKey = nullptr, *byPrefix = nullptr;
  for (const auto &p : printers) {
    // Both pointers are overwritten on every hit, so the last match in list order wins. A key
    // match is preferred over a prefix match, even when the key match comes earlier in the list.
    if (KeyFits(name, p)) byKey = &p;
    if (ProductBegins(name, p)) byPrefix = &p;
  }
  return byKey ? byKey : byPrefix;
}

bool NameFitsInterface(std::string_view name, const UsbPrinterInterface &printer) {
  // A name in identifier form is judged only by its identifiers and never by the product tests
  // below.
  if (auto ids = ParseUsbIdentifiers(name)) return MatchesIdentifiers(printer, *ids);
  return KeyFits(name, printer) || ProductBegins(name, printer);
}

}  // namespace rw
