/*
 * Builds the table of network command-line options. Each option's apply function either adds a
 * service bound at a parsed HOST:PORT or writes into ctx.network, and it returns false on any
 * argument it rejects, leaving things unchanged. The table is built once on first call and
 * returned by reference.
 */
#include "sim/network_options.h"

#include "sim/airkiss_service.h"
#include "sim/discovery_service.h"
#include "sim/endpoint.h"

namespace rwsim {
namespace {

using Services = std::vector<std::unique_ptr<Service>>;

// Parses text as an endpoint; when that fails it returns false and adds nothing, otherwise it
// appends an S built from ctx, the endpoint and any extra arguments.
template <class S, class... Extra>
bool AddAt(Context &ctx, Services &services, const std::string &text, Extra... extra) {
  auto at = ParseEndpoint(text);
  // The comma expression gives true once the service has been pushed.
  return at && (services.push_back(std::make_unique<S>(ctx, *at, extra...)), true);
}

// Takes only a string that stod consumes whole and that lies in [0, 1]: "0.25" passes, "0.25x"
// fails (used 4 of 5), "1.5" fails the range check, and text with no number throws and returns
// false.
bool Share(const std::string &text, double *value) {
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    // *value is written only when every check passes.
    return used == text.size() && v >= 0.0 && v <= 1.0 && (*value = v, true);
  } catch (...) {
    return false;
  }
}

}  // namespace

const std::vector<NetworkOption> &NetworkOptions() {
  static const std::vector<NetworkOption> options = {
      {"--discovery", "HOST:PORT",
       "answer the discovery query here (usually 0.0.0.0:3289, which hears broadcasts: run it in a private network, "
       "scripts/netns-run)",
       [](Context &ctx, Services &s, const std::string &a) { return AddAt<DiscoveryService>(ctx, s, a, DiscoveryKind::kEpson); }},
      {"--str-discovery", "HOST:PORT", "answer the STR_BCAST discovery query here (usually 0.0.0.0:22222)",
       [](Context &ctx, Services &s, const std::string &a) { return AddAt<DiscoveryService>(ctx, s, a, DiscoveryKind::kStr); }},
      {"--config", nullptr,
       "apply and confirm the address and name requests for its MAC on the --discovery port (\"network\" on the "
       "control port shows them)",
       [](Context &ctx, Services &, const std::string &) { return ctx.network.takesRequests = true, true; }},
      {"--mac", "MAC", "its MAC address in discovery replies (default 02-00-00-00-00-01)",
       [](Context &ctx, Services &, const std::string &a) {
         auto mac = rw::ParseMacText(a.c_str());
         // The MAC changes only if the text parses.
         return mac && (ctx.network.mac = *mac, true);
       }},
      {"--name", "TEXT", "its name in discovery replies, at most 127 bytes; \"\" for none (default rollwise-vprinter)",
       [](Context &ctx, Services &, const std::string &a) {
         // Stores the name only when it is shorter than rw::kConfigNameField bytes; an empty name
         // is accepted.
         return a.size() < rw::kConfigNameField && (ctx.network.name = a, true);
       }},
      {"--ip", "ADDRESS", "its address (default 127.0.0.1); replies come from it when it is a loopback address",
       [](Context &ctx, Services &, const std::string &a) {
         auto ip = rw::ParseDottedIPv4(a.c_str());
         // The address changes only if the text parses as dotted IPv4.
         return ip && (ctx.network.ip = *ip, true);
       }},
      {"--airkiss", "HOST:PORT",
       "decode Airkiss lengths arriving here (usually 0.0.0.0:10000), print the network name and password, and "
       "announce itself with the random byte it decoded (broadcast on 0.0.0.0, else to HOST)",
       [](Context &ctx, Services &s, const std::string &a) { return AddAt<AirkissService>(ctx, s, a); }},
      {"--airkiss-drop", "SHARE", "lose this share (0 to 1) of the Airkiss datagrams, as frames lost in the air",
       [](Context &ctx, Services &, const std::string &a) { return Share(a, &ctx.network.airkissDropShare); }},
  };
  // A function-local static is built once, even when first called from several threads.
  return options;
}

}  // namespace rwsim
