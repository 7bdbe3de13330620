// The datagrams of network printer discovery. A search broadcasts two
// queries: EPSONQ to UDP port 3289, answered with 184 bytes that carry the
// printer's MAC address and name, and STR_BCAST to port 22222, answered
// with 302 bytes that carry its MAC address. Pure byte-format code that the
// library and the virtual printer share, so the two sides cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw {

using MacAddress = std::array<uint8_t, 6>;

constexpr uint16_t kEpsonDiscoveryPort = 3289;
constexpr uint16_t kStrDiscoveryPort = 22222;
constexpr size_t kEpsonReplySize = 184;
constexpr size_t kStrReplySize = 302;
// The name field of an EPSON reply: a text ending at its first 00 byte.
constexpr size_t kEpsonNameOffset = 56;
constexpr size_t kEpsonNameSize = 128;

const std::array<uint8_t, 14> &EpsonQuery();
const std::array<uint8_t, 28> &StrQuery();

struct DiscoveryReply {
  MacAddress mac{};
  std::string name;  // empty when the printer gave none (a STR_BCAST reply never does)
};

// Either reply, recognised by its exact length and signature; nothing for
// any other datagram.
std::optional<DiscoveryReply> ParseDiscoveryReply(const uint8_t *data, size_t size);

// The printer's side. A name longer than the field is cut to 127 bytes.
std::vector<uint8_t> MakeEpsonReply(const MacAddress &mac, const std::string &name);
std::vector<uint8_t> MakeStrReply(const MacAddress &mac);

// "00-11-22-AA-BB-CC", as discovery reports a MAC address.
std::string MacText(const MacAddress &mac);
// Exactly six two-digit hexadecimal numbers, each followed but the last by
// one separator that is not a hexadecimal digit; nothing for any other text.
std::optional<MacAddress> ParseMacText(const char *text);

}  // namespace rw
