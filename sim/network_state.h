// What the virtual printer is on the network: its MAC address, name and
// address settings, as discovery replies report them and address and name
// requests change them. Lives on the event loop's thread, like every
// service that reads or changes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/config_codec.h"

namespace rwsim {

enum class DiscoveryKind {
  kEpson,  // the EPSONQ query, and address and name requests (port 3289)
  kStr,    // the STR_BCAST query (port 22222)
};

struct NetworkState {
  rw::MacAddress mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
  std::string name = "rollwise-vprinter";
  rw::IPv4Bytes ip{127, 0, 0, 1}, mask{255, 0, 0, 0}, gateway{0, 0, 0, 0};
  uint16_t mode = rw::kAddressModeFlagSet;
  bool takesRequests = false;  // --config
  unsigned confirmations = 0;
  double airkissDropShare = 0;

  // The reply to a datagram that arrived on a port of `kind`, having applied
  // what it asks; empty when it asks nothing of this printer.
  std::vector<uint8_t> Answer(DiscoveryKind kind, const uint8_t *data, size_t size);
  // One line for the control port: "mac=... ip=... name=\"...\"".
  std::string Describe() const;
};

// A text between double quotes, with quotes, backslashes and bytes outside
// printable ASCII escaped (\", \\, \xHH), so that any name stays one line.
std::string Quoted(std::string_view text);
std::string AddressText(const rw::IPv4Bytes &address);

}  // namespace rwsim
