/*
 * Handles the two discovery query formats and their replies. ParseDiscoveryReply recognises a
 * reply only by its exact size and signature and takes the MAC from a fixed offset; only the first
 * form also carries a name. MakeEpsonReply and MakeStrReply build the matching replies. MacText
 * and ParseMacText convert a MAC to and from text with one separator between each pair of hex
 * digits.
 */
#include "codec/discovery_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rw {
namespace {

constexpr uint8_t kEpsonReplySignature[] = {'E', 'P', 'S', 'O', 'N', 'q'};
constexpr uint8_t kStrSignature[] = {'S', 'T', 'R', '_', 'B', 'C', 'A', 'S', 'T'};
constexpr size_t kEpsonMacOffset = 14;
constexpr size_t kStrMacOffset = 78;

bool StartsWith(const uint8_t *data, const uint8_t *signature, size_t size) {
  return std::memcmp(data, signature, size) == 0;
}

MacAddress MacAt(const uint8_t *data) {
  MacAddress mac;
  std::memcpy(mac.data(), data, mac.size());
  return mac;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::array<uint8_t, 14> &EpsonQuery() {
  // A static constexpr array, so the returned reference stays valid for the program's lifetime.
  static constexpr std::array<uint8_t, 14> query = {'E', 'P', 'S', 'O', 'N', 'Q', 0x03, 0x00, 0x00, 0x01, 0, 0, 0, 0};
  return query;
}

const std::array<uint8_t, 28> &StrQuery() {
  static constexpr std::array<uint8_t, 28> query = {'S', 'T', 'R', '_', 'B', 'C', 'A', 'S', 'T', 0,    0,    0,    0,    0,
                                                    0,   0,   'R', 'Q', '1', '.', '0', '.', '0', 0x00, 0x00, 0x1C, 0x64, 0x31};
  return query;
}

std::optional<DiscoveryReply> ParseDiscoveryReply(const uint8_t *data, size_t size) {
  if (data == nullptr) return std::nullopt;
  if (size == kEpsonReplySize && StartsWith(data, kEpsonReplySignature, sizeof kEpsonReplySignature)) {
    const char *name = reinterpret_cast<const char *>(data + kEpsonNameOffset);
    // strnlen bounds the name, so a name with no 00 byte is cut at kEpsonNameSize.
    return DiscoveryReply{MacAt(data + kEpsonMacOffset), std::string(name, strnlen(name, kEpsonNameSize))};
  }
  if (size == kStrReplySize && StartsWith(data, kStrSignature, sizeof kStrSignature))
    return DiscoveryReply{MacAt(data + kStrMacOffset), {}};
  return std::nullopt;
}

// Bytes 6 to 13 echo the query's type and give the length of what follows,
// as a set request's header does.
std::vector<uint8_t> MakeEpsonReply(const MacAddress &mac, const std::string &name) {
  std::vector<uint8_t> reply(kEpsonReplySize, 0);
  std::memcpy(reply.data(), kEpsonReplySignature, sizeof kEpsonReplySignature);
  std::memcpy(reply.data() + 6, EpsonQuery().data() + 6, 4);
  // Only the low byte of the length is written; bytes 10 to 12 stay 00.
  reply[13] = static_cast<uint8_t>(kEpsonReplySize - 14);
  std::memcpy(reply.data() + kEpsonMacOffset, mac.data(), mac.size());
  // Copies at most size - 1 bytes, so a 00 always ends the name.
  std::memcpy(reply.data() + kEpsonNameOffset, name.data(), std::min(name.size(), kEpsonNameSize - 1));
  return reply;
}

std::vector<uint8_t> MakeStrReply(const MacAddress &mac) {
  std::vector<uint8_t> reply(kStrReplySize, 0);
  std::memcpy(reply.data(), kStrSignature, sizeof kStrSignature);
  std::memcpy(reply.data() + kStrMacOffset, mac.data(), mac.size());
  return reply;
}

std::string MacText(const MacAddress &mac) {
  // 17 characters plus the terminator.
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::optional<MacAddress> ParseMacText(const char *text) {
  if (text == nullptr || strnlen(text, 18) != 17) return std::nullopt;
  MacAddress mac;
  for (size_t i = 0; i < mac.size(); ++i) {
    const char *at = text + 3 * i;
    const int high = HexDigit(at[0]), low = HexDigit(at[1]);
    // Pairs start every 3 characters, and any separator that is not a hex digit is accepted, so
    // "00:11:22:33:44:55" parses as well as "00-11-22-33-44-55".
    if (high < 0 || low < 0 || (i + 1 < mac.size() && HexDigit(at[2]) >= 0)) return std::nullopt;
    mac[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return mac;
}

}  // namespace rw
