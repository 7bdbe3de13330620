/*
 * Opens a USB printer by trying three lookups in turn and builds a handle around the first port
 * that opens. OpenUsbPort first tries a device path (the remembered one while it still fits the
 * name), then vendor and product identifiers, then product and serial number, recording each
 * failure in Attempts. The two later ways remember the path they led to. OpenUsbHandle runs the
 * shared open sequence with that port and, on failure, joins the three texts into one reason.
 */
#include "sdk/usb_open.h"

#include <memory>
#include <optional>
#include <string>

#include "base/debug_channel.h"
#include "base/last_error.h"
#include "port/platform_ports.h"
#include "port/write_filter.h"
#include "rollwise.h"
#include "sdk/debug_log.h"
#include "sdk/open_failure.h"
#include "sdk/open_sequence.h"
#include "sdk/usb_path_cache.h"

namespace rw {
namespace {

constexpr uint32_t kUsbPacketBytes = ROLLWISE_USB_PACKET_BYTES;

// What each way of opening said, for the failure's sentence.
struct Attempts {
  std::string byPath, byIdentifiers, byProduct;
};

// lpN numbers are handed out again as printers come and go: a remembered
// path that now serves another printer no longer belongs to the name.
std::optional<std::string> TrustedCachedPath(const std::string &name) {
  auto cached = CachedUsbPath(name);
  if (!cached) return std::nullopt;
  // A cached path whose device no longer fits the name is dropped. When no printer is found there
  // at all, the cached path is still tried.
  if (auto now = UsbPrinterAt(*cached); now && !NameFitsInterface(name, *now)) {
    DebugPrint("usb: %s now serves another printer than %s\n", cached->c_str(), name.c_str());
    return std::nullopt;
  }
  return cached;
}

// Opens by a name's own form and remembers where it led.
std::unique_ptr<VqIO> OpenResolving(UsbOpenWay way, const std::string &name,
                                    const std::optional<std::string> &logDirectory, std::string *failure) {
  DeviceOpen opened = OpenUsbDevice(way, name, logDirectory);
  if (!opened.port) {
    *failure = opened.failure;
    return nullptr;
  }
  RememberUsbPath(name, opened.devicePath);
  return std::move(opened.port);
}

std::unique_ptr<VqIO> OpenUsbPort(const std::string &name, Attempts *attempts) {
  const auto logDirectory = DebugLogDirectory();
  const auto cached = TrustedCachedPath(name);
  DeviceOpen byPath = OpenUsbDevice(UsbOpenWay::kByPath, cached ? *cached : name, logDirectory);
  if (byPath.port) return std::move(byPath.port);
  attempts->byPath = byPath.failure;
  if (auto port = OpenResolving(UsbOpenWay::kByIdentifiers, name, logDirectory, &attempts->byIdentifiers)) return port;
  // A name that does not parse as identifiers gets this text in place of whatever the identifier
  // lookup reported.
  if (!ParseUsbIdentifiers(name)) attempts->byIdentifiers = "not of the VID:0x0000,PID:0x0000 form";
  return OpenResolving(UsbOpenWay::kByProduct, name, logDirectory, &attempts->byProduct);
}

}  // namespace

void *OpenUsbHandle(const char *name, int statusPushMode, bool announced) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "no USB printer name given");
    return nullptr;
  }
  const std::string wanted = name;
  Attempts attempts;
  // Set once a port comes up, so the failure record can tell a port that never opened from an open
  // that failed later.
  bool portOpened = false;
  auto openPort = [&](Handle &h) {
    h.port = OpenUsbPort(wanted, &attempts);
    if (!h.port) return false;
    portOpened = true;
    h.params.name = wanted.substr(0, PortParameters::kTextChars);
    return true;
  };
  auto padToPackets = [](Handle &h) {
    // Installs a byte-alignment write filter sized to the USB packet, after the port has opened.
    h.Active()->SetWriteFilter(std::make_shared<VqFilter_ByteAlignment>(kUsbPacketBytes, 0));
  };
  void *token = RunOpenSequence({.kind = kKindUsb,
                                 .statusPushMode = statusPushMode,
                                 .announced = announced,
                                 .openPort = openPort,
                                 .afterOpen = padToPackets});
  if (token == nullptr) {
    // A way that was never tried leaves its part of the sentence empty.
    const std::string why = "as a device path, " + attempts.byPath + "; by identifiers, " + attempts.byIdentifiers +
                            "; by product and serial number, " + attempts.byProduct;
    RecordPortOpenFailure(portOpened, "USB printer", name, why);
  }
  return token;
}

}  // namespace rw
