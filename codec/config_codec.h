// The datagrams that change a network printer's address and name: set
// requests (EPSONS, the discovery query's framing) for the printer with a
// given MAC address, and the printer's confirmations (EPSONs). Pure
// byte-format code that the library and the virtual printer share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/discovery_codec.h"

namespace rw {

using IPv4Bytes = std::array<uint8_t, 4>;  // first number first

enum class ConfigCommand { kConfirm, kAddress, kName };

// The mode words of an address request, chosen by the caller's flag.
constexpr uint16_t kAddressModeFlagSet = 0x000C;
constexpr uint16_t kAddressModeFlagClear = 0x8008;
// A name request carries 128 bytes: at most 127 of text, then 00 bytes.
constexpr size_t kConfigNameField = 128;

// "192.168.1.100": exactly four numbers of one to three decimal digits,
// each at most 255, separated by single dots; nothing for any other text.
std::optional<IPv4Bytes> ParseDottedIPv4(const char *text);

std::vector<uint8_t> MakeConfirmRequest(const MacAddress &mac);
std::vector<uint8_t> MakeAddressRequest(const MacAddress &mac, bool flag, const IPv4Bytes &ip, const IPv4Bytes &mask,
                                        const IPv4Bytes &gateway);
// `name` is cut to 127 bytes.
std::vector<uint8_t> MakeNameRequest(const MacAddress &mac, const std::string &name);

// Whether `reply` is the printer's confirmation of `request`: its command,
// the reply length that command has, and the request's MAC address.
bool IsConfigReply(const std::vector<uint8_t> &request, const uint8_t *reply, size_t size);

// The printer's side: a request read back, and the confirmation it sends.
struct ConfigRequest {
  ConfigCommand command = ConfigCommand::kConfirm;
  MacAddress mac{};
  uint16_t mode = 0;  // address requests
  IPv4Bytes ip{}, mask{}, gateway{};
  std::string name;  // name requests: the text up to its first 00 byte
};
std::optional<ConfigRequest> ParseConfigRequest(const uint8_t *data, size_t size);
std::vector<uint8_t> MakeConfigReply(const ConfigRequest &request);

}  // namespace rw
