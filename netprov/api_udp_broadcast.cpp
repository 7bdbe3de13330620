// JX_UDPBroadcast_ConfigIP, _ConfigName and _ConfirmConfiguration: address
// and name changes for a printer chosen by its MAC address, and the
// confirmation that makes them stick. Texts that do not parse are refused
// before anything is sent.
#include <cstring>
#include <optional>
#include <string>

#include "base/guarded.h"
#include "base/last_error.h"
#include "codec/config_codec.h"
#include "netprov/config_exchange.h"
#include "rollwise.h"

namespace rw {
namespace {

// Returns the parsed MAC address or nullopt. On failure it records an invalid-argument error that
// quotes at most 32 characters of the text, or "(null)" for a null pointer, so each caller only
// has to return 0.
std::optional<MacAddress> CheckedMac(const char *text) {
  auto mac = ParseMacText(text);
  if (!mac)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT,
                 "the MAC address \"%.32s\" is not six two-digit hexadecimal numbers with separators, as 00-11-22-AA-BB-CC",
                 text ? text : "(null)");
  return mac;
}

// Works like CheckedMac for dotted IPv4 texts. `what` names the field in the recorded error, for
// example: the subnet mask "255.255.0" is not a dotted IPv4 address.
std::optional<IPv4Bytes> CheckedAddress(const char *text, const char *what) {
  auto address = ParseDottedIPv4(text);
  if (!address)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s \"%.32s\" is not a dotted IPv4 address", what,
                 text ? text : "(null)");
  return address;
}

}  // namespace
}  // namespace rw

// The MAC address is checked before the target, so when both are bad only the MAC's error is
// recorded. Returns 1 only when the printer confirmed within the time-out.
int JX_UDPBroadcast_ConfirmConfiguration(const char *local_ip, int local_port, const char *remote_ip, int remote_port,
                                         const char *mac, int interval_ms, int timeout_ms) {
  return rw::Guarded(0, [&] {
    const rw::ConfigTarget target{local_ip, local_port, remote_ip, remote_port, interval_ms, timeout_ms};
    const auto printer = rw::CheckedMac(mac);
    if (!printer || !rw::CheckConfigTarget(target)) return 0;
    return rw::ExchangeConfigRequest(target, rw::MakeConfirmRequest(*printer), "confirmation request",
                                     rw::MacText(*printer));
  });
}

// The texts are checked in a fixed order: MAC address, new address, mask, gateway, then the
// target. The first one that fails records its error, and nothing is sent unless every one parses.
int JX_UDPBroadcast_ConfigIP(const char *local_ip, int local_port, const char *remote_ip, int remote_port,
                             const char *mac, int flag, const char *ip, const char *mask, const char *gateway,
                             int interval_ms, int timeout_ms) {
  return rw::Guarded(0, [&] {
    const rw::ConfigTarget target{local_ip, local_port, remote_ip, remote_port, interval_ms, timeout_ms};
    const auto printer = rw::CheckedMac(mac);
    if (!printer) return 0;
    const auto address = rw::CheckedAddress(ip, "new address");
    if (!address) return 0;
    const auto netmask = rw::CheckedAddress(mask, "subnet mask");
    if (!netmask) return 0;
    const auto router = rw::CheckedAddress(gateway, "gateway");
    if (!router || !rw::CheckConfigTarget(target)) return 0;
    // Any nonzero `flag` goes into the request as true.
    return rw::ExchangeConfigRequest(target, rw::MakeAddressRequest(*printer, flag != 0, *address, *netmask, *router),
                                     "address request", rw::MacText(*printer));
  });
}

int JX_UDPBroadcast_ConfigName(const char *local_ip, int local_port, const char *remote_ip, int remote_port,
                               const char *mac, const char *name, int interval_ms, int timeout_ms) {
  return rw::Guarded(0, [&] {
    const rw::ConfigTarget target{local_ip, local_port, remote_ip, remote_port, interval_ms, timeout_ms};
    const auto printer = rw::CheckedMac(mac);
    if (!printer || !rw::CheckConfigTarget(target)) return 0;
    // The name is checked only after the MAC address and the target, so a bad MAC address together
    // with a null name reports the MAC address.
    if (name == nullptr) {
      rw::SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "no name given (NULL)");
      return 0;
    }
    // Only what the request carries is read: a longer name is cut.
    const std::string text(name, strnlen(name, rw::kConfigNameField - 1));
    // strnlen reads at most kConfigNameField - 1 bytes, so a name with no terminator in that range
    // is never read past it.
    return rw::ExchangeConfigRequest(target, rw::MakeNameRequest(*printer, text), "name request",
                                     rw::MacText(*printer));
  });
}
