// rollwise discover and rollwise configure: network printers found by
// broadcast, and their address, name and Wi-Fi set by MAC address.
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/failure.h"
#include "cli/interrupt.h"

namespace rwcli {
namespace {

// Found holds what the latest reply said about one printer, including the local side the reply
// arrived on.
struct Found {
  std::string ip, name, heardOn;
};

// Replies are merged by MAC, so a printer that answers several times gives one entry. The map
// keeps entries sorted by MAC for the listing. OnPrinter takes lock around every change.
struct Search {
  std::mutex lock;
  std::map<std::string, Found> byMac;
};

// Null strings become empty, and a null MAC files its reply under the empty key. ip and heardOn
// take the latest reply. Once the name is "Kitchen", a later reply whose name equals the ip leaves
// it alone. A name first set to the ip is replaced by a later real name.
void OnPrinter(const char *local, const char *mac, const char *ip, const char *name, void *priv) {
  auto *search = static_cast<Search *>(priv);
  std::lock_guard<std::mutex> guard(search->lock);
  Found &f = search->byMac[mac ? mac : ""];
  f.ip = ip ? ip : "";
  f.heardOn = local ? local : "";
  // One of the two queries' replies carries no name: keep the real one.
  if (name && *name && (f.name.empty() || std::string(name) != f.ip)) f.name = name;
}

struct DiscoverOptions {
  int timeoutMs = 3000;
};

void RunDiscover(const DiscoverOptions &o, const Globals &globals) {
  // The flag is cleared so an earlier interrupt does not end this search.
  int *interrupted = CatchInterrupts();
  *interrupted = 0;
  Search search;
  // The interrupted pointer and OnPrinter go to the search, and the flag is tested once the call
  // returns.
  JX_Port_EnumNetPrinter(unsigned(o.timeoutMs), interrupted, OnPrinter, &search);
  if (*interrupted) throw Failure(kExitCancelled, "the search was cancelled");
  // Only a failure to open is fatal. Any other last error is ignored, so silence from the network
  // gives an empty list rather than an error.
  if (rollwise_last_error() == ROLLWISE_E_OPEN_FAILED) FailWithLastError("cannot search the network");

  nlohmann::json list = nlohmann::json::array();
  std::string human = "MAC                ADDRESS          NAME\n";
  for (const auto &[mac, f] : search.byMac) {
    // A name equal to the address is shown blank, in both the JSON and the table.
    const std::string name = f.name == f.ip ? "" : f.name;
    list.push_back({{"mac", mac}, {"ip", f.ip}, {"name", name}, {"heard_on", f.heardOn}});
    char line[512];
    std::snprintf(line, sizeof line, "%-18s %-16s %s\n", mac.c_str(), f.ip.c_str(), name.c_str());
    human += line;
  }
  // With no replies, the table header is replaced by a message, while the JSON keeps an empty
  // "printers" array.
  if (search.byMac.empty()) human = "no printer answered within " + std::to_string(o.timeoutMs) + " ms\n";
  Emit(globals, {{"printers", list}}, human);
}

struct ConfigureOptions {
  std::string mac;
  std::string ip, mask = "255.255.255.0", gateway;
  std::string name;
  std::string ssid;
  bool airkiss = false;
  bool passwordStdin = false;
  bool openNetwork = false;
  std::string broadcast = "255.255.255.255";
  int intervalMs = 200;
};

// The Wi-Fi password never comes from the command line, where other users
// could read it: it is typed without echo, or read from standard input.
std::string ReadPassword(const ConfigureOptions &o) {
  // An open network returns at once, without reading standard input.
  if (o.openNetwork) return "";
  std::string password;
  // Echo is turned off only on a terminal when --password-stdin is not set. The old terminal
  // settings come back right after the line is read, and a newline is written because the user's
  // Enter was not echoed.
  if (!o.passwordStdin && ::isatty(STDIN_FILENO)) {
    std::cerr << "Wi-Fi password for " << o.ssid << ": " << std::flush;
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= tcflag_t(~ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::getline(std::cin, password);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::cerr << "\n";
  } else {
    std::getline(std::cin, password);
  }
  // A trailing carriage return from CRLF input is dropped, so it never becomes part of the
  // password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

// The steps run in a fixed order: address, name, one confirmation, then Wi-Fi. A failure stops the
// remaining steps, and whatever the printer already took stays set.
void RunConfigure(const ConfigureOptions &o, const Globals &globals) {
  nlohmann::json result;
  std::string human;
  // Address or name changes are sent to a printer chosen by MAC, so either option needs --mac.
  // Wi-Fi alone does not.
  const bool byMac = !o.ip.empty() || !o.name.empty();
  if (!byMac && o.ssid.empty()) throw Failure(kExitUsage, "configure needs --ip, --name or --wifi");
  if (byMac && o.mac.empty())
    throw Failure(kExitUsage, "--ip and --name need the printer's --mac (rollwise discover lists it)");
  const int timeout = globals.timeoutMs;
  if (!o.ip.empty()) {
    if (!JX_UDPBroadcast_ConfigIP(nullptr, 0, o.broadcast.c_str(), ROLLWISE_NET_DISCOVERY_PORT, o.mac.c_str(), 1,
                                  o.ip.c_str(), o.mask.c_str(), o.gateway.empty() ? o.ip.c_str() : o.gateway.c_str(),
                                  o.intervalMs, timeout))
      FailWithLastError("the printer " + o.mac + " did not take the address");
    result["ip"] = o.ip;
    human += o.mac + " now has the address " + o.ip + "\n";
  }
  if (!o.name.empty()) {
    if (!JX_UDPBroadcast_ConfigName(nullptr, 0, o.broadcast.c_str(), ROLLWISE_NET_DISCOVERY_PORT, o.mac.c_str(),
                                    o.name.c_str(), o.intervalMs, timeout))
      FailWithLastError("the printer " + o.mac + " did not take the name");
    result["name"] = o.name;
    human += o.mac + " is now called \"" + o.name + "\"\n";
  }
  // The confirmation is sent once, after all MAC-addressed changes, and only when at least one was
  // made.
  if (byMac && !JX_UDPBroadcast_ConfirmConfiguration(nullptr, 0, o.broadcast.c_str(), ROLLWISE_NET_DISCOVERY_PORT,
                                                     o.mac.c_str(), o.intervalMs, timeout))
    FailWithLastError("the printer " + o.mac + " did not confirm its settings");
  if (!o.ssid.empty()) {
    const std::string password = ReadPassword(o);
    if (o.airkiss) {
      // The flag is cleared so an earlier interrupt does not cancel Airkiss at once.
      int *interrupted = CatchInterrupts();
      *interrupted = 0;
      // Airkiss has its own cancel call, which a watcher makes on Ctrl-C.
      std::atomic<bool> done{false};
      // The watcher checks the flag every 20 ms. On an interrupt it calls the cancel function once
      // and ends; otherwise it ends when done is set.
      std::thread watcher([interrupted, &done] {
        while (!done.load()) {
          if (*interrupted) {
            JX_Airkiss_CancelConfig();
            return;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
      const int joined = JX_Airkiss_ConfigWireless(o.ssid.c_str(), password.c_str(), unsigned(timeout));
      // The error code and message are saved straight after the call, before the watcher is
      // stopped and joined.
      const int code = rollwise_last_error();
      const std::string reason = rollwise_last_error_message();
      // Cancellation is judged from the flag before done is set, so an interrupt that arrives just
      // as the call ends still counts.
      const bool cancelled = *interrupted != 0;
      done = true;
      watcher.join();
      if (cancelled) throw Failure(kExitCancelled, "Airkiss was cancelled");
      // A timeout becomes kExitCommunication; every other failure becomes kExitFailure.
      if (!joined)
        throw Failure(code == ROLLWISE_E_TIMEOUT ? kExitCommunication : kExitFailure,
                      "no printer joined \"" + o.ssid + "\" by Airkiss: " + reason);
      human += "a printer joined \"" + o.ssid + "\" (Airkiss)\n";
    } else {
      // Without Airkiss, the settings go to the printer at --printer over one of these address
      // kinds.
      const Address address = RequirePrinter(globals,
                                             {AddressKind::kTcp, AddressKind::kSerial, AddressKind::kUsb,
                                              AddressKind::kLpt, AddressKind::kFile, AddressKind::kHex},
                                             "configure --wifi");
      // Hex is accepted by RequirePrinter but refused here, with kExitUsage.
      if (address.kind == AddressKind::kHex) throw Failure(kExitUsage, "the Wi-Fi settings are not shown as hex text");
      Handle port = OpenPrintPort(address, timeout, false);
      if (!JX_Settings_WiFi_SetWiFiSSIDAndPassword(port.get(), o.ssid.c_str(), password.c_str()))
        FailWithLastError("cannot send the Wi-Fi settings to " + address.text);
      human += "sent the Wi-Fi settings for \"" + o.ssid + "\" to " + address.text + "\n";
    }
    result["wifi"] = o.ssid;
  }
  Emit(globals, result, human);
}

}  // namespace

// --for accepts 0 to 600000 ms and sets how long the search listens.
void AddDiscoverCommand(CLI::App &app, const Globals &globals) {
  auto o = std::make_shared<DiscoverOptions>();
  CLI::App *cmd = app.add_subcommand("discover", "List the printers that answer on the local networks");
  cmd->add_option("--for", o->timeoutMs, "How long to listen, in ms")->check(CLI::Range(0, 600000));
  cmd->callback([o, &globals] { RunDiscover(*o, globals); });
}

void AddConfigureCommand(CLI::App &app, const Globals &globals) {
  auto o = std::make_shared<ConfigureOptions>();
  CLI::App *cmd = app.add_subcommand("configure", "Set a network printer's address, name or Wi-Fi network");
  cmd->add_option("--mac", o->mac, "The printer's MAC address, as discover lists it");
  cmd->add_option("--ip", o->ip, "New IPv4 address");
  cmd->add_option("--mask", o->mask, "Subnet mask with --ip");
  cmd->add_option("--gateway", o->gateway, "Gateway with --ip (default: the address itself)");
  cmd->add_option("--name", o->name, "New printer name");
  cmd->add_option("--wifi", o->ssid, "Wi-Fi network name; the password is asked for, or read with --password-stdin");
  cmd->add_flag("--airkiss", o->airkiss, "Hand over the Wi-Fi network by Airkiss (no printer address needed)");
  cmd->add_flag("--password-stdin", o->passwordStdin, "Read the Wi-Fi password from the first line of standard input");
  cmd->add_flag("--open-network", o->openNetwork, "The Wi-Fi network has no password");
  cmd->add_option("--broadcast", o->broadcast, "Where the requests go (default 255.255.255.255)");
  cmd->callback([o, &globals] { RunConfigure(*o, globals); });
}

}  // namespace rwcli
