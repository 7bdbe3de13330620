/*
 * Builds and parses printer-configuration datagrams that share one 14-byte header: a 6-byte
 * signature, 4 command words and a big-endian 32-bit body length. kFormats ties each command to
 * its words, its exact request and reply body lengths, and where a reply carries the MAC address.
 * The requesting side calls a Make*Request function and checks answers with IsConfigReply. The
 * printer side calls ParseConfigRequest and answers with MakeConfigReply. Every size must match
 * exactly, and anything else is rejected.
 */
#include "codec/config_codec.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace rw {
namespace {

constexpr uint8_t kRequestSignature[] = {'E', 'P', 'S', 'O', 'N', 'S'};
constexpr uint8_t kReplySignature[] = {'E', 'P', 'S', 'O', 'N', 's'};
constexpr size_t kHeaderSize = 14;
constexpr size_t kWordsAt = 6, kLengthAt = 10;
// The fixed bytes after the MAC address of a confirmation, and before it in
// an address request.
constexpr uint8_t kConfirmTail[] = {0x01, 0x00, 0x12, 0x00, 0x00};
constexpr uint8_t kAddressLead = 0x01;

struct Format {
  ConfigCommand command;
  uint8_t words[4];
  uint32_t requestLength;
  uint32_t replyLength;
  // replyMacAt counts from the start of the datagram, so 15 for an address reply covers the header
  // plus its lead byte.
  size_t replyMacAt;
};

constexpr Format kFormats[] = {
    {ConfigCommand::kConfirm, {0x00, 0x00, 0x01, 0x00}, 11, 11, 14},
    {ConfigCommand::kAddress, {0x00, 0x00, 0x00, 0x10}, 21, 23, 15},
    {ConfigCommand::kName, {0x03, 0x00, 0x00, 0x00}, 134, 134, 14},
};

const Format &FormatOf(ConfigCommand command) {
  for (const Format &f : kFormats)
    if (f.command == command) return f;
  // Every ConfigCommand has an entry, so the fallback to the first entry is not reached.
  return kFormats[0];
}

const Format *FormatOfWords(const uint8_t *words) {
  for (const Format &f : kFormats)
    if (std::memcmp(f.words, words, sizeof f.words) == 0) return &f;
  return nullptr;
}

// The common header (signature, command words, big-endian data length)
// followed by `length` bytes, all zero.
std::vector<uint8_t> Framed(const uint8_t *signature, const Format &f, uint32_t length) {
  // The zero fill supplies the padding, the name terminator and the 00 00 result bytes.
  std::vector<uint8_t> bytes(kHeaderSize + length, 0);
  std::memcpy(bytes.data(), signature, 6);
  std::memcpy(bytes.data() + kWordsAt, f.words, sizeof f.words);
  PutBe32(bytes.data() + kLengthAt, length);
  return bytes;
}

// A header of `signature` whose length field and total length agree with
// `length`; the format its command words name, or null.
const Format *FramedFormat(const uint8_t *data, size_t size, const uint8_t *signature, bool reply) {
  if (data == nullptr || size < kHeaderSize || std::memcmp(data, signature, 6) != 0) return nullptr;
  const Format *f = FormatOfWords(data + kWordsAt);
  if (f == nullptr) return nullptr;
  const uint32_t length = reply ? f->replyLength : f->requestLength;
  // A confirm request, for example, must be exactly 14 + 11 = 25 bytes with 11 in its length
  // field.
  if (Be32(data + kLengthAt) != length || size != kHeaderSize + length) return nullptr;
  return f;
}

void PutAddress(uint8_t *at, const IPv4Bytes &a) { std::memcpy(at, a.data(), a.size()); }
IPv4Bytes AddressAt(const uint8_t *at) {
  IPv4Bytes a;
  std::memcpy(a.data(), at, a.size());
  return a;
}

}  // namespace

std::optional<IPv4Bytes> ParseDottedIPv4(const char *text) {
  // Rejects anything longer than 15 characters, the length of the longest valid address.
  if (text == nullptr || strnlen(text, 16) > 15) return std::nullopt;
  IPv4Bytes address{};
  const char *at = text;
  for (size_t part = 0; part < address.size(); ++part) {
    if (part > 0 && *at++ != '.') return std::nullopt;
    unsigned value = 0;
    size_t digits = 0;
    for (; *at >= '0' && *at <= '9' && digits < 4; ++at, ++digits) value = value * 10 + unsigned(*at - '0');
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    address[part] = static_cast<uint8_t>(value);
  }
  if (*at != '\0') return std::nullopt;
  return address;
}

std::vector<uint8_t> MakeConfirmRequest(const MacAddress &mac) {
  const Format &f = FormatOf(ConfigCommand::kConfirm);
  auto bytes = Framed(kRequestSignature, f, f.requestLength);
  // Body: 6 MAC bytes plus the 5-byte tail = 11.
  std::memcpy(bytes.data() + kHeaderSize, mac.data(), mac.size());
  std::memcpy(bytes.data() + kHeaderSize + mac.size(), kConfirmTail, sizeof kConfirmTail);
  return bytes;
}

std::vector<uint8_t> MakeAddressRequest(const MacAddress &mac, bool flag, const IPv4Bytes &ip, const IPv4Bytes &mask,
                                        const IPv4Bytes &gateway) {
  const Format &f = FormatOf(ConfigCommand::kAddress);
  auto bytes = Framed(kRequestSignature, f, f.requestLength);
  uint8_t *at = bytes.data() + kHeaderSize;
  *at++ = kAddressLead;
  std::memcpy(at, mac.data(), mac.size());
  at += mac.size();
  PutBe16(at, flag ? kAddressModeFlagSet : kAddressModeFlagClear);
  PutAddress(at + 2, ip);
  PutAddress(at + 6, mask);
  PutAddress(at + 10, gateway);
  return bytes;
}

std::vector<uint8_t> MakeNameRequest(const MacAddress &mac, const std::string &name) {
  const Format &f = FormatOf(ConfigCommand::kName);
  auto bytes = Framed(kRequestSignature, f, f.requestLength);
  std::memcpy(bytes.data() + kHeaderSize, mac.data(), mac.size());
  // Copies at most 127 bytes, so the 128-byte field always ends in at least one 00.
  std::memcpy(bytes.data() + kHeaderSize + mac.size(), name.data(), std::min(name.size(), kConfigNameField - 1));
  return bytes;
}

bool IsConfigReply(const std::vector<uint8_t> &request, const uint8_t *reply, size_t size) {
  const Format *f = FramedFormat(reply, size, kReplySignature, true);
  // The request must be at least header + 7 bytes so that the MAC read below stays in range even
  // after an address lead byte.
  if (f == nullptr || request.size() < kHeaderSize + 7 || std::memcmp(reply + kWordsAt, request.data() + kWordsAt, 4))
    return false;
  // The MAC address follows the request's header, after the lead byte of
  // an address request.
  const size_t requestMacAt = kHeaderSize + (f->command == ConfigCommand::kAddress ? 1 : 0);
  return std::memcmp(reply + f->replyMacAt, request.data() + requestMacAt, 6) == 0;
}

std::optional<ConfigRequest> ParseConfigRequest(const uint8_t *data, size_t size) {
  const Format *f = FramedFormat(data, size, kRequestSignature, false);
  if (f == nullptr) return std::nullopt;
  ConfigRequest r;
  r.command = f->command;
  const uint8_t *at = data + kHeaderSize;
  switch (f->command) {
    case ConfigCommand::kConfirm:
      if (std::memcmp(at + 6, kConfirmTail, sizeof kConfirmTail) != 0) return std::nullopt;
      break;
    case ConfigCommand::kAddress:
      // at moves past the lead byte, so the MAC copy at the end reads from after it.
      if (*at++ != kAddressLead) return std::nullopt;
      // The fields follow the MAC: mode at +6, then the addresses at +8, +12 and +16, ending at 20
      // bytes after the lead.
      r.mode = Be16(at + 6);
      r.ip = AddressAt(at + 8);
      r.mask = AddressAt(at + 12);
      r.gateway = AddressAt(at + 16);
      break;
    case ConfigCommand::kName: {
      const char *name = reinterpret_cast<const char *>(at + 6);
      // The field is exactly 128 bytes (134 minus 6), so strnlen stays inside the datagram.
      r.name.assign(name, strnlen(name, kConfigNameField));
      break;
    }
  }
  std::memcpy(r.mac.data(), at, r.mac.size());
  return r;
}

// A confirmation repeats what was set; an address confirmation ends with
// two result bytes, 00 00 for success.
std::vector<uint8_t> MakeConfigReply(const ConfigRequest &request) {
  const Format &f = FormatOf(request.command);
  auto bytes = Framed(kReplySignature, f, f.replyLength);
  uint8_t *at = bytes.data() + kHeaderSize;
  switch (request.command) {
    case ConfigCommand::kConfirm:
      std::memcpy(at + 6, kConfirmTail, sizeof kConfirmTail);
      break;
    case ConfigCommand::kAddress:
      *at++ = kAddressLead;
      PutBe16(at + 6, request.mode);
      PutAddress(at + 8, request.ip);
      PutAddress(at + 12, request.mask);
      PutAddress(at + 16, request.gateway);
      break;
    case ConfigCommand::kName:
      std::memcpy(at + 6, request.name.data(), std::min(request.name.size(), kConfigNameField - 1));
      break;
  }
  std::memcpy(at, request.mac.data(), request.mac.size());
  return bytes;
}

}  // namespace rw
