/*
 * Parses the printer application's command line into AppOptions with getopt_long, accepting long
 * options only, and supplies the usage text and the default state directory. Each --add value is
 * split into NAME,DRIVER,URI and checked against the name rule, the known driver models and the
 * device URI parser before it is kept. Any failure returns nullopt and sets `why` to a message
 * naming the offending argument, so parsing stops at the first bad option.
 */
#include "printer_app/app_options.h"

#include "printer_app/device_uri.h"
#include "printer_app/drivers.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

namespace printer_app {
namespace {

// 1 to 63 characters, each a letter, digit, '-' or '_': "lab-1" passes, "my printer" fails on the
// space.
bool ValidName(const std::string &name) {
  if (name.empty() || name.size() > 63) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

std::optional<PrinterToAdd> ParsePrinter(const std::string &text, std::string *why) {
  // Only the first two commas split, so the URI keeps any later commas. With no first comma,
  // second is npos as well, and a single comma ("a,b") is not enough either.
  size_t first = text.find(','), second = first == std::string::npos ? first : text.find(',', first + 1);
  if (second == std::string::npos) {
    *why = "--add takes NAME,DRIVER,URI";
    return std::nullopt;
  }
  PrinterToAdd p{text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
  if (!ValidName(p.name)) {
    *why = "printer name '" + p.name + "' is not 1 to 63 letters, digits, '-' or '_'";
    return std::nullopt;
  }
  if (!FindModel(p.driver)) {
    *why = "no driver '" + p.driver + "' (drivers:";
    // The message lists every known driver name, so the user sees the choices.
    for (const PrinterModel &m : Models()) *why += std::string(" ") + m.driver;
    *why += ")";
    return std::nullopt;
  }
  std::string uri_why;
  // The URI is only validated here; the parsed address is dropped and PrinterToAdd keeps the URI
  // text.
  if (!ParseDeviceUri(p.uri, &uri_why)) {
    *why = "device URI: " + uri_why;
    return std::nullopt;
  }
  return p;
}

}  // namespace

const char *AppUsage() {
  return "Usage: rollwise-printer-app [OPTIONS]\n"
         "An IPP Everywhere printer application for the printers the rollwise SDK opens.\n"
         "It listens on localhost only; its web interface is http://localhost:PORT/.\n"
         "\n"
         "  --port N            IPP and web port (default 8631; 0 picks a free one)\n"
         "  --state-dir DIR     printers, settings and spooled jobs\n"
         "                      (default $XDG_STATE_HOME/rollwise-printer-app)\n"
         "  --add NAME,DRIVER,URI\n"
         "                      add a printer at start, or point an existing one there (may repeat)\n"
         "                      drivers: rollwise_80mm, rollwise_58mm, rollwise_label\n"
         "                      URIs: socket://HOST[:PORT], usb://VVVV/PPPP[?interface=N],\n"
         "                            usb:///dev/usb/lpN, serial:///dev/ttyUSB0?baud=115200&bits=8\n"
         "                            &parity=none&stop=1&flow=none\n"
         "  --log FILE          log file ('-': standard error, the default)\n"
         "  --log-level LEVEL   error, warn, info (default) or debug\n"
         "  --help, --version\n"
         "\n"
         "It prints 'web URL', one 'printer NAME URI' line per printer, then 'ready'.\n";
}

std::string DefaultStateDir() {
  const char *state = std::getenv("XDG_STATE_HOME");
  // Only an absolute XDG_STATE_HOME counts. An empty or relative value falls back to HOME, and
  // with HOME unset or empty the result is /tmp/.local/state/rollwise-printer-app.
  if (state && *state == '/') return std::string(state) + "/rollwise-printer-app";
  const char *home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/state/rollwise-printer-app";
}

std::optional<AppOptions> ParseAppOptions(int argc, char **argv, std::string *why) {
  static const option long_options[] = {
      {"port", required_argument, nullptr, 'p'},      {"state-dir", required_argument, nullptr, 's'},
      {"add", required_argument, nullptr, 'a'},       {"log", required_argument, nullptr, 'l'},
      {"log-level", required_argument, nullptr, 'L'}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},         {nullptr, 0, nullptr, 0}};
  AppOptions options;
  options.state_dir = DefaultStateDir();
  // Resetting optind lets the parser run more than once in one process. opterr = 0 keeps getopt
  // from printing its own messages, because errors go out through `why`.
  optind = 1;
  opterr = 0;
  int c;
  // The empty short-option string means only the long forms are recognised; getopt_long returns
  // the val field of the matching entry ('p', 's', ...).
  while ((c = getopt_long(argc, argv, "", long_options, nullptr)) != -1) {
    // optarg is null for --help and --version, so value is empty there.
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'p': {
        char *end = nullptr;
        long port = std::strtol(value.c_str(), &end, 10);
        // strtol must consume the whole text: "80x" leaves end on 'x' and is refused, as are ""
        // and values above 65535. 0 is kept and means any free port.
        if (value.empty() || *end || port < 0 || port > 65535) {
          *why = "--port '" + value + "' is not a port number (0 to 65535)";
          return std::nullopt;
        }
        options.port = static_cast<int>(port);
        break;
      }
      case 's':
        if (value.empty() || value[0] != '/') {
          *why = "--state-dir needs an absolute path";
          return std::nullopt;
        }
        options.state_dir = value;
        break;
      case 'a': {
        // ParsePrinter fills `why` itself, so its message passes through unchanged.
        auto printer = ParsePrinter(value, why);
        if (!printer) return std::nullopt;
        // Repeated --add options accumulate in command-line order.
        options.printers.push_back(*printer);
        break;
      }
      case 'l':
        options.log = value;
        break;
      case 'L':
        if (value != "error" && value != "warn" && value != "info" && value != "debug") {
          *why = "--log-level is error, warn, info or debug";
          return std::nullopt;
        }
        options.log_level = value;
        break;
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      // getopt_long returns '?' for an unknown option or one missing its argument. argv[optind -
      // 1] is quoted when optind is in range; otherwise the quotes stay empty.
      default:
        *why = std::string("unknown or incomplete option '") + (optind > 0 && optind <= argc ? argv[optind - 1] : "") + "'";
        return std::nullopt;
    }
  }
  // Any word left after the options is refused, because the program takes no positional arguments.
  if (optind < argc) {
    *why = std::string("unexpected argument '") + argv[optind] + "'";
    return std::nullopt;
  }
  return options;
}

}  // namespace printer_app
