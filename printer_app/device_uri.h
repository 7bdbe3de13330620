// Device URIs of the printers the application reaches through the SDK:
//
//   socket://HOST[:PORT]                     network printer (port 9100 when left out)
//   usb://VVVV/PPPP[?interface=N]            USB printer by vendor and product identifier
//   usb:///dev/usb/lp0                       USB printer by device path
//   serial:///dev/ttyUSB0[?baud=115200&bits=8&parity=none&stop=1&flow=none]
//
// Parsing is separate from opening so that every form can be checked
// without a printer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace printer_app {

enum class DeviceKind { Network, Usb, Serial };

struct SerialSettings {
  int baud = 115200;
  int data_bits = 8;
  int parity = 0;     // ROLLWISE_PARITY_*
  int stop_bits = 0;  // ROLLWISE_STOP_BITS_*
  int flow = 0;       // ROLLWISE_FLOW_*
};

struct DeviceAddress {
  DeviceKind kind = DeviceKind::Network;
  std::string host;  // network printers
  int port = 9100;
  std::string name;  // the SDK's name of a USB printer, or the serial device path
  SerialSettings serial;
};

// The address a URI names, or nullopt with `why` saying what is wrong.
std::optional<DeviceAddress> ParseDeviceUri(std::string_view uri, std::string *why);

// The URIs the device lists hand to the web interface.
std::string NetworkUri(std::string_view host, int port);
// From the SDK's USB list entry ("VID:0x0483,PID:0x5720[,MI:01]" or a path).
std::optional<std::string> UsbUri(std::string_view sdk_name);
std::string SerialUri(std::string_view path);

}  // namespace printer_app
