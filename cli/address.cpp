#include "cli/address.h"

#include <rollwise.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace rwcli {
namespace {

// Accepts only a whole decimal int in [lo, hi]: "", "12a" and overflow fail, and *out is written
// only on success.
bool Number(std::string_view s, int lo, int hi, int *out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// host[:port], a host name or dotted IPv4 address.
bool HostPort(std::string_view s, int defaultPort, Address *a, std::string *why) {
  // The last colon splits off the port: "printer:9100" gives host "printer" and port 9100, and
  // with no colon substr(0, npos) keeps the whole text as host.
  const size_t colon = s.rfind(':');
  std::string_view host = s.substr(0, colon);
  // Set first so that a missing port leaves the default; a bad one fails before the host is
  // checked.
  a->port = defaultPort;
  if (colon != std::string_view::npos && !Number(s.substr(colon + 1), 1, 65535, &a->port)) {
    *why = "the port '" + std::string(s.substr(colon + 1)) + "' is not a number from 1 to 65535";
    return false;
  }
  // Only characters and length are checked, so "a:b:9100" fails here because host "a:b" holds a
  // colon.
  const bool valid = !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
  if (!valid) {
    *why = "'" + std::string(host) + "' is not a host name or IPv4 address";
    return false;
  }
  a->host = host;
  return true;
}

// Reads key=value pairs split on '&'; a later repeat of a key overrides an earlier one, and a pair
// without '=' gets an empty value, which no key accepts.
bool SerialSettings(std::string_view query, Address *a, std::string *why) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // After the last pair the query becomes empty, so a trailing '&' ends the loop, while "&&"
    // yields an empty key and fails as unknown.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    bool ok = true;
    if (key == "baud") {
      ok = Number(value, 50, 4000000, &a->baud);
    } else if (key == "data") {
      ok = Number(value, 5, 8, &a->dataBits);
    } else if (key == "stop") {
      ok = value == "1" || value == "1.5" || value == "2";
      // Written even when ok is false, but then the function returns false right after.
      a->stopBits = value == "2"     ? ROLLWISE_STOP_BITS_TWO
                    : value == "1.5" ? ROLLWISE_STOP_BITS_ONE_AND_HALF
                                     : ROLLWISE_STOP_BITS_ONE;
    } else if (key == "parity") {
      static const std::pair<const char *, int> kParity[] = {{"none", ROLLWISE_PARITY_NONE},
                                                             {"odd", ROLLWISE_PARITY_ODD},
                                                             {"even", ROLLWISE_PARITY_EVEN},
                                                             {"mark", ROLLWISE_PARITY_MARK},
                                                             {"space", ROLLWISE_PARITY_SPACE}};
      ok = false;
      for (const auto &[name, v] : kParity)
        if (value == name) a->parity = v, ok = true;
    } else if (key == "flow") {
      // "rtscts" maps to the CTS flow constant.
      static const std::pair<const char *, int> kFlow[] = {
          {"none", ROLLWISE_FLOW_NONE}, {"xonxoff", ROLLWISE_FLOW_XON_XOFF}, {"rtscts", ROLLWISE_FLOW_CTS}};
      ok = false;
      for (const auto &[name, v] : kFlow)
        if (value == name) a->flow = v, ok = true;
    } else {
      *why = "unknown serial setting '" + std::string(key) + "' (baud, data, parity, stop, flow)";
      return false;
    }
    if (!ok) {
      *why = "the serial setting " + std::string(pair) + " is out of range";
      return false;
    }
  }
  return true;
}

}  // namespace

const char *KindName(AddressKind kind) {
  switch (kind) {
    case AddressKind::kTcp: return "tcp";
    case AddressKind::kSerial: return "serial";
    case AddressKind::kUsb: return "usb";
    case AddressKind::kLpt: return "lpt";
    case AddressKind::kUdp: return "udp";
    case AddressKind::kFile: return "file";
    case AddressKind::kHex: return "hex";
    case AddressKind::kPreview: return "preview";
  }
  // Reached only by a value outside the enum's named kinds.
  return "?";
}

std::optional<Address> ParseAddress(std::string_view text, std::string *why) {
  Address a;
  a.text = text;
  // True when text starts with prefix; *out then gets what follows it.
  auto rest = [&](std::string_view prefix, std::string_view *out) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    *out = text.substr(prefix.size());
    return true;
  };
  // A value must be non-empty and free of NUL bytes.
  auto need = [&](std::string_view value, const char *what) {
    if (!value.empty() && value.find('\0') == std::string_view::npos) return true;
    *why = std::string("the address names no ") + what;
    return false;
  };
  std::string_view r;
  if (rest("tcp://", &r)) {
    a.kind = AddressKind::kTcp;
    if (!HostPort(r, ROLLWISE_TCP_PRINT_PORT, &a, why)) return std::nullopt;
  } else if (rest("udp://", &r)) {
    a.kind = AddressKind::kUdp;
    if (!HostPort(r, ROLLWISE_UDP_MAINTENANCE_PORT, &a, why)) return std::nullopt;
  } else if (rest("serial://", &r)) {
    a.kind = AddressKind::kSerial;
    const size_t q = r.find('?');
    a.path = r.substr(0, q);
    if (!need(a.path, "device") || (q != std::string_view::npos && !SerialSettings(r.substr(q + 1), &a, why)))
      return std::nullopt;
  } else if (rest("usb://", &r)) {
    a.kind = AddressKind::kUsb;
    a.path = r;
    if (!need(r, "USB printer")) return std::nullopt;
  } else if (rest("lpt://", &r)) {
    a.kind = AddressKind::kLpt;
    a.path = r;
    if (!need(r, "device")) return std::nullopt;
  } else if (rest("file:", &r)) {
    a.kind = AddressKind::kFile;
    if (r.substr(0, 2) == "//") r.remove_prefix(2);
    a.path = r;
    if (!need(r, "file")) return std::nullopt;
  } else if (text == "hex:") {
    a.kind = AddressKind::kHex;
  } else if (rest("preview:", &r)) {
    a.kind = AddressKind::kPreview;
    a.path = r;
    if (!need(r, "folder for the pictures")) return std::nullopt;
  } else {
    *why = "'" + std::string(text) +
           "' is not a printer address (tcp://HOST[:PORT], serial:///dev/DEVICE[?baud=N&flow=xonxoff], "
           "usb://VID:0x....,PID:0x.... or usb:///dev/usb/lpN, lpt:///dev/lpN, udp://HOST[:PORT], "
           "file:PATH, hex:, preview:DIR)";
    return std::nullopt;
  }
  return a;
}

}  // namespace rwcli
