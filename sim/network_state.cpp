/*
 * Answers discovery datagrams from the printer's network identity and applies the address and name
 * requests it accepts; Describe and the text helpers format that identity for the control port.
 */
#include "sim/network_state.h"

#include <cstdio>
#include <cstring>

#include "codec/discovery_codec.h"

namespace rwsim {
namespace {

// The whole datagram must equal the query; a longer or shorter datagram never matches.
template <size_t N>
bool Is(const std::array<uint8_t, N> &query, const uint8_t *data, size_t size) {
  return size == N && std::memcmp(data, query.data(), N) == 0;
}

}  // namespace

std::vector<uint8_t> NetworkState::Answer(DiscoveryKind kind, const uint8_t *data, size_t size) {
  // The STR port answers only its exact query and ignores every request.
  if (kind == DiscoveryKind::kStr) return Is(rw::StrQuery(), data, size) ? rw::MakeStrReply(mac) : std::vector<uint8_t>{};
  if (Is(rw::EpsonQuery(), data, size)) return rw::MakeEpsonReply(mac, name);
  // Address and name requests are considered only after --config.
  if (!takesRequests) return {};
  auto request = rw::ParseConfigRequest(data, size);
  // A request that fails to parse or names another MAC gets no reply and changes nothing.
  if (!request || request->mac != mac) return {};
  switch (request->command) {
    case rw::ConfigCommand::kConfirm:
      ++confirmations;
      break;
    case rw::ConfigCommand::kAddress:
      ip = request->ip;
      mask = request->mask;
      gateway = request->gateway;
      mode = request->mode;
      break;
    case rw::ConfigCommand::kName:
      name = request->name;
      break;
  }
  // Every accepted request is answered, whichever command it carried.
  return rw::MakeConfigReply(*request);
}

std::string NetworkState::Describe() const {
  char mode_text[8];
  // Four upper-case hex digits: mode 0x1A prints "001A".
  std::snprintf(mode_text, sizeof mode_text, "%04X", mode);
  return "mac=" + rw::MacText(mac) + " ip=" + AddressText(ip) + " mask=" + AddressText(mask) +
         " gateway=" + AddressText(gateway) + " mode=" + mode_text + " confirmed=" + std::to_string(confirmations) +
         " name=" + Quoted(name);
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string AddressText(const rw::IPv4Bytes &a) {
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

}  // namespace rwsim
