#include "printer_app/device_uri.h"

#include <rollwise.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>

namespace printer_app {
namespace {

// Longest URI accepted; a device URI is a short text.
constexpr size_t kMaxUri = 1024;

// Accepts only a whole decimal number within [min, max]. The nine-digit cap keeps the value inside
// int range, and trailing text fails: "115200" within 50..4000000 gives 115200, while "9600baud"
// fails on end.
bool ParseInt(std::string_view text, int min, int max, int *out) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  *out = value;
  return true;
}

// Exactly four hex digits, in either case; Upper later makes the case uniform.
bool IsHex4(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Splits "a=1&b=2" into a map; false for a pair without '=' or a key given twice.
bool ParseQuery(std::string_view query, std::map<std::string, std::string> *out, std::string *why) {
  // An empty query gives an empty map and success, which is how URIs without '?' pass through.
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // After the last pair the view becomes empty and the loop ends, so a trailing '&' in "a=1&"
    // adds no empty pair; "a=1&&b" still fails on its empty pair.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t eq = pair.find('=');
    // eq == 0 refuses an empty name such as "=5". An empty value ("baud=") gets through here and
    // is left to the option's own check.
    if (eq == std::string_view::npos || eq == 0) {
      *why = "option '" + std::string(pair) + "' is not NAME=VALUE";
      return false;
    }
    // emplace never overwrites, so a false .second means the name was already given.
    if (!out->emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1))).second) {
      *why = "option '" + std::string(pair.substr(0, eq)) + "' is given twice";
      return false;
    }
  }
  return true;
}

// Device paths must be absolute and free of ".." so that a URI names a device, not a walk.
bool CleanPath(std::string_view path) {
  // A path needs a slash plus at least one more character; "/" alone fails.
  if (path.size() < 2 || path[0] != '/') return false;
  // ".." is refused only as a whole component: "/dev/../etc" and "/dev/.." fail, while "/dev/a..b"
  // passes.
  if (path.find("/../") != std::string_view::npos || path.ends_with("/..")) return false;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::optional<DeviceAddress> ParseNetwork(std::string_view rest, std::string *why) {
  DeviceAddress address;
  address.kind = DeviceKind::Network;
  // Only a lone trailing slash may follow the host: "host:9100/" is trimmed, "host/x" fails.
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
    if (rest.substr(slash) != "/") {
      *why = "a socket URI has no path";
      return std::nullopt;
    }
    rest = rest.substr(0, slash);
  }
  std::string_view host = rest;
  // rfind takes the last colon as the port separator. Without a colon the port keeps the
  // DeviceAddress default of 9100.
  if (size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    // Port 0 is refused here, unlike the application's --port.
    if (!ParseInt(rest.substr(colon + 1), 1, 65535, &address.port)) {
      *why = "port '" + std::string(rest.substr(colon + 1)) + "' is not a number from 1 to 65535";
      return std::nullopt;
    }
  }
  if (host.empty() || host.size() > 253) {
    *why = "a socket URI needs a host name or address";
    return std::nullopt;
  }
  // Only letters, digits, '.' and '-' pass, so bracketed IPv6 literals and underscores are
  // refused.
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
      *why = "host '" + std::string(host) + "' is not a host name or IPv4 address";
      return std::nullopt;
    }
  }
  address.host = std::string(host);
  return address;
}

std::optional<DeviceAddress> ParseUsb(std::string_view rest, std::string *why) {
  DeviceAddress address;
  address.kind = DeviceKind::Usb;
  std::string_view query;
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("/")) {
    if (!query.empty() || !CleanPath(rest)) {
      *why = "'" + std::string(rest) + "' is not a device path";
      return std::nullopt;
    }
    address.name = std::string(rest);
    return address;
  }
  size_t slash = rest.find('/');
  std::string_view vid = rest.substr(0, slash);
  std::string_view pid = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  if (!IsHex4(vid) || !IsHex4(pid)) {
    *why = "a USB URI is usb://VVVV/PPPP (four hexadecimal digits each) or usb:///dev/usb/lpN";
    return std::nullopt;
  }
  address.name = "VID:0x" + Upper(vid) + ",PID:0x" + Upper(pid);
  std::map<std::string, std::string> options;
  if (!ParseQuery(query, &options, why)) return std::nullopt;
  // interface is the only option allowed. ParseQuery already refused duplicates, so at most one MI
  // suffix is appended.
  for (const auto &[key, value] : options) {
    int interface = 0;
    if (key != "interface" || !ParseInt(value, 0, 255, &interface)) {
      *why = "USB option '" + key + "=" + value + "' is not interface=N (0-255)";
      return std::nullopt;
    }
    char mi[16];
    // Two uppercase hex digits: interface=10 appends ",MI:0A".
    std::snprintf(mi, sizeof mi, ",MI:%02X", static_cast<unsigned>(interface));
    address.name += mi;
  }
  return address;
}

std::optional<DeviceAddress> ParseSerial(std::string_view rest, std::string *why) {
  DeviceAddress address;
  address.kind = DeviceKind::Serial;
  std::string_view query;
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  if (!CleanPath(rest)) {
    *why = "a serial URI is serial:///dev/NAME with an absolute device path";
    return std::nullopt;
  }
  address.name = std::string(rest);
  std::map<std::string, std::string> options;
  if (!ParseQuery(query, &options, why)) return std::nullopt;
  // Value tables for the named options; a value missing from its table leaves ok false.
  static const std::map<std::string, int> parities = {{"none", ROLLWISE_PARITY_NONE},
                                                      {"odd", ROLLWISE_PARITY_ODD},
                                                      {"even", ROLLWISE_PARITY_EVEN},
                                                      {"mark", ROLLWISE_PARITY_MARK},
                                                      {"space", ROLLWISE_PARITY_SPACE}};
  static const std::map<std::string, int> stops = {
      {"1", ROLLWISE_STOP_BITS_ONE}, {"1.5", ROLLWISE_STOP_BITS_ONE_AND_HALF}, {"2", ROLLWISE_STOP_BITS_TWO}};
  static const std::map<std::string, int> flows = {
      {"none", ROLLWISE_FLOW_NONE}, {"xonxoff", ROLLWISE_FLOW_XON_XOFF}, {"rtscts", ROLLWISE_FLOW_CTS}};
  SerialSettings &line = address.serial;
  // Options not given keep the SerialSettings defaults: 115200 baud and 8 data bits, with parity,
  // stop bits and flow at 0.
  for (const auto &[key, value] : options) {
    bool ok = false;
    if (key == "baud") {
      ok = ParseInt(value, 50, 4000000, &line.baud);
    } else if (key == "bits") {
      ok = ParseInt(value, 5, 8, &line.data_bits);
    } else if (key == "parity" && parities.count(value)) {
      line.parity = parities.at(value);
      ok = true;
    } else if (key == "stop" && stops.count(value)) {
      line.stop_bits = stops.at(value);
      ok = true;
    } else if (key == "flow" && flows.count(value)) {
      line.flow = flows.at(value);
      ok = true;
    }
    if (!ok) {
      *why = "serial option '" + key + "=" + value +
             "' is not one of baud=50..4000000, bits=5..8, parity=none|odd|even|mark|space, stop=1|1.5|2, "
             "flow=none|xonxoff|rtscts";
      return std::nullopt;
    }
  }
  return address;
}

}  // namespace

std::optional<DeviceAddress> ParseDeviceUri(std::string_view uri, std::string *why) {
  std::string ignored;
  // A null `why` is allowed; messages then go to a local string.
  if (!why) why = &ignored;
  if (uri.size() > kMaxUri) {
    *why = "the device URI is longer than " + std::to_string(kMaxUri) + " characters";
    return std::nullopt;
  }
  for (char c : uri) {
    // <= 0x20 takes in the space, so spaces, control characters and DEL are all refused; bytes
    // above 0x7f pass.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      *why = "the device URI has a space or control character";
      return std::nullopt;
    }
  }
  if (uri.starts_with("socket://")) return ParseNetwork(uri.substr(9), why);
  if (uri.starts_with("usb://")) return ParseUsb(uri.substr(6), why);
  if (uri.starts_with("serial://")) return ParseSerial(uri.substr(9), why);
  *why = "'" + std::string(uri.substr(0, 64)) + "' is not a socket://, usb:// or serial:// URI";
  return std::nullopt;
}

std::string NetworkUri(std::string_view host, int port) {
  return "socket://" + std::string(host) + ":" + std::to_string(port);
}

std::optional<std::string> UsbUri(std::string_view sdk_name) {
  if (sdk_name.starts_with("/")) return CleanPath(sdk_name) ? std::optional("usb://" + std::string(sdk_name)) : std::nullopt;
  // "VID:0x0483,PID:0x5720" with an optional ",MI:01".
  if (sdk_name.size() < 21 || !sdk_name.starts_with("VID:0x") || sdk_name.substr(10, 7) != ",PID:0x") return std::nullopt;
  // The offsets follow the fixed layout. "VID:0x" fills 0..5, vid 6..9, ",PID:0x" 10..16 and pid
  // 17..20; anything from 21 on is the optional suffix.
  std::string_view vid = sdk_name.substr(6, 4), pid = sdk_name.substr(17, 4);
  if (!IsHex4(vid) || !IsHex4(pid)) return std::nullopt;
  std::string uri = "usb://" + Upper(vid) + "/" + Upper(pid);
  std::string_view rest = sdk_name.substr(21);
  if (rest.empty()) return uri;
  int interface = 0;
  // The suffix must be exactly ",MI:" plus two hex digits; any other trailing text gives no URI.
  if (rest.size() != 6 || !rest.starts_with(",MI:") || !std::isxdigit(static_cast<unsigned char>(rest[4])) ||
      !std::isxdigit(static_cast<unsigned char>(rest[5])))
    return std::nullopt;
  // The hex pair comes back as decimal: ",MI:0A" gives "?interface=10", which ParseUsb maps back
  // to the same suffix.
  interface = std::stoi(std::string(rest.substr(4)), nullptr, 16);
  return uri + "?interface=" + std::to_string(interface);
}

// Discovered serial ports get an explicit 115200 baud, the parser's default as well; the other
// settings are left to their defaults.
std::string SerialUri(std::string_view path) { return "serial://" + std::string(path) + "?baud=115200"; }

}  // namespace printer_app
