// Printer addresses as URLs, the same for every command:
//   tcp://host[:9100]   serial:///dev/ttyUSB0?baud=115200&flow=xonxoff
//   usb://VID:0x0483,PID:0x5720   usb:///dev/usb/lp0   lpt:///dev/lp0
//   udp://host[:5100]   file:receipt.bin   hex:   preview:DIR
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rwcli {

enum class AddressKind { kTcp, kSerial, kUsb, kLpt, kUdp, kFile, kHex, kPreview };

struct Address {
  AddressKind kind = AddressKind::kTcp;
  std::string text;  // as the user wrote it
  std::string host;  // tcp, udp
  int port = 0;      // tcp, udp
  std::string path;  // device, USB name, file or preview folder
  // Serial line settings (ROLLWISE_PARITY_*, ROLLWISE_STOP_BITS_*, ROLLWISE_FLOW_*).
  int baud = 9600;
  int dataBits = 8;
  int parity = 0;
  int stopBits = 0;
  int flow = 0;
};

// The address, or nothing with the reason in *why.
std::optional<Address> ParseAddress(std::string_view text, std::string *why);
const char *KindName(AddressKind kind);

}  // namespace rwcli
