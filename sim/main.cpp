// rollwise-vprinter: plays a thermal printer on loopback ports for tests,
// demos and users without hardware. Every service is one command-line
// option; see --help.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/context.h"
#include "sim/control_service.h"
#include "sim/endpoint.h"
#include "sim/maintenance_options.h"
#include "sim/maintenance_pty_service.h"
#include "sim/maintenance_udp_service.h"
#include "sim/network_options.h"
#include "sim/print_pty_service.h"
#include "sim/printer_status.h"
#include "sim/service.h"
#include "sim/tcp_print_service.h"

#include "sim/render/print_engine.h"
#include "sim/render/render_file.h"

using namespace rwsim;

namespace {

// Everything the command line gathers. Services are constructed during parsing, in option order,
// and started later by main; the remaining fields are read only once parsing has ended.
struct Launch {
  Context &ctx;
  std::vector<std::unique_ptr<Service>> services;
  PrinterCore::Config printer;
  std::string outDir, renderFile;
  int widthDots = 576;
};

// Parse hands apply the next word when argument is set, else an empty string; a false return
// rejects the value, and the program exits with status 2.
struct Option {
  const char *name;
  const char *argument;  // null for a switch
  const char *help;
  std::function<bool(Launch &, const std::string &)> apply;
};

// Base 0 takes 0x hex and leading-zero octal ("0x10" is 16). Trailing characters fail the used
// check, and empty or out-of-range text makes stoul throw, which gives false.
bool Number(const std::string &text, unsigned long max, unsigned long *value) {
  try {
    size_t used = 0;
    *value = std::stoul(text, &used, 0);
    return used == text.size() && *value <= max;
  } catch (...) {
    return false;
  }
}

// One lambda per service type: an endpoint that ParseEndpoint rejects makes the option fail, else
// the service is constructed at once, not yet started.
template <class S>
std::function<bool(Launch &, const std::string &)> AddService() {
  return [](Launch &l, const std::string &arg) {
    auto at = ParseEndpoint(arg);
    if (!at) return false;
    l.services.push_back(std::make_unique<S>(l.ctx, *at));
    return true;
  };
}

// The maintenance settings, shared by its UDP and pseudo-terminal services.
std::vector<Option> WithMaintenanceOptions(std::vector<Option> options) {
  // Maintenance options ignore the Launch and write their own shared settings; the wrapper only
  // adapts the signature.
  for (const auto &m : MaintenanceOptions())
    options.push_back({m.name, m.argument, m.help, [apply = m.apply](Launch &, const std::string &a) { return apply(a); }});
  return options;
}

// The network services and the identity they report.
std::vector<Option> WithNetworkOptions(std::vector<Option> options) {
  // Network options get the context and the service list, so they can add services themselves.
  for (const auto &n : NetworkOptions())
    options.push_back({n.name, n.argument, n.help,
                       [apply = n.apply](Launch &l, const std::string &a) { return apply(l.ctx, l.services, a); }});
  return options;
}

// One line per option: services add themselves here.
const std::vector<Option> &Options() {
  // Built once on first call: these entries first, then the maintenance options, then the network
  // ones, which is also the order --help lists them in.
  static const std::vector<Option> options = WithNetworkOptions(WithMaintenanceOptions({
      {"--udp", "HOST:PORT", "maintenance protocol over UDP (firmware update, flash read; usually port 5100)",
       AddService<MaintenanceUdpService>()},
      {"--pty", nullptr, "maintenance protocol on a pseudo-terminal; prints \"pty /dev/pts/N\"",
       [](Launch &l, const std::string &) { return l.services.push_back(std::make_unique<MaintenancePtyService>(l.ctx)), true; }},
      {"--print-pty", nullptr,
       "print data, real-time status and maintenance packets on a pseudo-terminal, as a serial or USB printer "
       "takes them; prints \"print-pty /dev/pts/N\"; may repeat",
       [](Launch &l, const std::string &) { return l.services.push_back(std::make_unique<PrintPtyService>(l.ctx)), true; }},
      {"--tcp", "HOST:PORT", "print data over TCP (port 0 picks a free port; default 127.0.0.1:9100)",
       AddService<TcpPrintService>()},
      {"--control", "HOST:PORT", "control port taking line commands (offline, error, silent, hangup, reset, ...)",
       AddService<ControlService>()},
      {"--offline", nullptr, "start off-line", [](Launch &l, const std::string &) { return l.ctx.core.SetOffline(true), true; }},
      {"--state", "NAME", "start in this named state (listed below); may repeat",
       [](Launch &l, const std::string &a) {
         // The comma makes SetState run only for a known name; an unknown name rejects the option.
         const NamedState *state = FindState(a);
         return state && (l.ctx.core.SetState(*state, true), true);
       }},
      {"--error", "BITS", "start reporting these error status bits",
       [](Launch &l, const std::string &a) {
         unsigned long v;
         // Accepts at most 24 bits (0xFFFFFF).
         return Number(a, 0xFFFFFF, &v) && (l.ctx.core.SetError(static_cast<uint32_t>(v)), true);
       }},
      {"--silent", nullptr, "start silent: read everything, answer nothing",
       [](Launch &l, const std::string &) { return l.ctx.core.SetSilent(true), true; }},
      {"--push-interval", "MS", "period of pushed status packets (default 1000)",
       [](Launch &l, const std::string &a) {
         unsigned long v;
         // Zero is rejected, so the interval is 1 to 60000 ms.
         return Number(a, 60000, &v) && v > 0 && (l.ctx.settings.pushIntervalMs = static_cast<unsigned>(v), true);
       }},
      {"--print-speed", "BYTES", "print at most BYTES per second (default: as fast as data arrives)",
       [](Launch &l, const std::string &a) {
         unsigned long v;
         return Number(a, 1ul << 30, &v) && (l.printer.printBytesPerSecond = static_cast<unsigned>(v), true);
       }},
      {"--verbose", nullptr, "log received and sent bytes in hex on standard error",
       [](Launch &l, const std::string &) { return l.ctx.out.verbose = true, true; }},
      {"--out", "DIR", "render what is printed into DIR; one JSON line per job on standard output",
       [](Launch &l, const std::string &a) { return !a.empty() && (l.outDir = a, true); }},
      {"--render", "FILE", "render a captured print stream (needs --out) and exit, without network",
       [](Launch &l, const std::string &a) { return !a.empty() && (l.renderFile = a, true); }},
      {"--width", "DOTS", "print width in dots for rendering (default 576)",
       [](Launch &l, const std::string &a) {
         unsigned long v;
         // Widths from 8 to 8192 dots are accepted.
         return Number(a, 8192, &v) && v >= 8 && (l.widthDots = static_cast<int>(v), true);
       }},
  }));
  return options;
}

void Usage(FILE *to) {
  std::fprintf(to, "usage: rollwise-vprinter [options]\n\n");
  for (const auto &o : Options()) {
    // The option and its argument form the left column, padded to 22 characters.
    std::string left = std::string(o.name) + (o.argument ? std::string(" ") + o.argument : "");
    std::fprintf(to, "  %-22s %s\n", left.c_str(), o.help);
  }
  std::fprintf(to, "  %-22s %s\n", "--help", "this text");
  std::fprintf(to, "\nNamed states (--state NAME, or \"NAME on|off\" on the control port):\n");
  for (const auto &s : NamedStates()) std::fprintf(to, "  %-22s %s\n", s.name, s.help);
  std::fprintf(to,
               "\nStandard output gets one line per service (\"tcp 127.0.0.1:40123\"), then \"ready\".\n"
               "SIGINT or SIGTERM, or \"quit\" on the control port, ends the printer.\n");
}

// Parses the command line into `launch`; 0 to go on, else an exit status.
int Parse(int argc, char **argv, Launch &launch) {
  // Options act in command-line order as they are read, so a later --state or --error adds to what
  // an earlier one set.
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      Usage(stdout);
      // -1 means help was shown, and main turns it into exit status 0.
      return -1;
    }
    const Option *found = nullptr;
    // There is no break, so when two entries share a name the last one is used.
    for (const auto &o : Options())
      if (name == o.name) found = &o;
    if (!found) {
      std::fprintf(stderr, "rollwise-vprinter: unknown option %s\n", name.c_str());
      Usage(stderr);
      return 2;
    }
    std::string arg;
    if (found->argument) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rollwise-vprinter: %s needs %s\n", found->name, found->argument);
        return 2;
      }
      // The next word is taken whatever it is: "--out --tcp" sets the output directory to "--tcp".
      arg = argv[++i];
    }
    if (!found->apply(launch, arg)) {
      std::fprintf(stderr, "rollwise-vprinter: bad value for %s: %s\n", found->name, arg.c_str());
      return 2;
    }
  }
  return 0;
}

int RenderCapture(Launch &l) {
  std::string error;
  // The engine gets the same width and directory as live printing, and each job line goes to
  // standard output.
  const bool ok = rwsim::RenderFile(l.renderFile, EngineOptions{l.widthDots, l.outDir},
                                    [&](const std::string &json) { l.ctx.out.Line(json); }, &error);
  if (!ok) l.ctx.out.Error(error);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  // Signals are taken by the event loop alone (a signalfd below); every
  // thread started from here on inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, a write to a peer that has closed returns an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  Context ctx;
  Launch launch{ctx, {}, {}, {}, {}, 576};
  // Parse returns -1 after --help, so the program exits with 0.
  if (int status = Parse(argc, argv, launch); status != 0) return status < 0 ? 0 : status;

  // Render mode returns before the core or any service starts, so no port is opened.
  if (!launch.renderFile.empty()) {
    if (launch.outDir.empty()) {
      std::fprintf(stderr, "rollwise-vprinter: --render needs --out DIR\n");
      return 2;
    }
    return RenderCapture(launch);
  }
  // The sink lambda captures engine by reference, so engine must outlive every call the core makes
  // into it; it lives until main returns.
  std::unique_ptr<PrintEngine> engine;
  if (!launch.outDir.empty()) {
    // Pictures that cannot be written would only show up as errors in the
    // job lines, one job too late: refuse to start instead.
    std::error_code made;
    std::filesystem::create_directories(launch.outDir, made);
    if (made) {
      ctx.out.Error(launch.outDir + ": " + made.message());
      return 1;
    }
    engine = std::make_unique<PrintEngine>(EngineOptions{launch.widthDots, launch.outDir},
                                           [&](const std::string &json) { ctx.out.Line(json); });
    // Without --out no sink is set, and no engine exists.
    ctx.core.SetPrintSink([&](const uint8_t *data, size_t n) { engine->Feed(data, n); });
  }

  if (launch.services.empty()) AddService<TcpPrintService>()(launch, "127.0.0.1:9100");
  // The core is configured only after all options are read, so --print-speed counts wherever it
  // stands.
  ctx.core.Configure(launch.printer);
  ctx.core.Start();

  int status = 0;
  size_t started = 0;
  // After the first failure, started equals the index of the service that failed, so only the ones
  // before it are stopped.
  for (; started < launch.services.size(); ++started) {
    std::string error;
    if (!launch.services[started]->Start(&error)) {
      ctx.out.Error(error);
      status = 1;
      break;
    }
  }
  if (status == 0) {
    // The stop signals arrive as a descriptor of the loop like any other.
    const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    // Any of the blocked signals becomes readable here and just ends the loop; the shutdown below
    // then runs as it does after "quit".
    if (signals >= 0) ctx.loop.Watch(signals, EPOLLIN, [&](uint32_t) { ctx.loop.Quit(); });
    // "ready" is written only after every service has started.
    ctx.out.Line("ready");
    ctx.loop.Run();
    if (signals >= 0) {
      ctx.loop.Forget(signals);
      ::close(signals);
    }
  }
  // Stops in reverse start order: with started 3, the loop visits 2, 1, 0.
  for (size_t i = started; i-- > 0;) launch.services[i]->Stop();
  ctx.core.Stop();
  if (engine) engine->Flush();
  return status;
}
