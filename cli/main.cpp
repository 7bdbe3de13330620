// rollwise: the SDK from the command line. Every command takes the printer
// as a URL (-p, or ROLLWISE_PRINTER), prints words by default and JSON
// with --json, and exits with a code that says what failed (rollwise(1)).
#include <rollwise.h>

#include <iostream>

#include "cli/commands.h"
#include "cli/failure.h"

int main(int argc, char **argv) {
  rwcli::Globals globals;
  CLI::App app{"rollwise: print, query, update and find thermal receipt and label printers", "rollwise"};
  app.set_version_flag("--version", std::string("rollwise ") + JX_Library_Version());
  app.require_subcommand(1);
  app.fallthrough();
  app.add_option("-p,--printer", globals.printer,
                 "Printer address (tcp://HOST[:PORT], serial:///dev/DEV?baud=N, "
                 "usb://VID:0x....,PID:0x...., lpt:///dev/lpN, udp://HOST[:PORT], "
                 "file:PATH, hex:, preview:DIR)")
      ->envname("ROLLWISE_PRINTER");
  app.add_flag("--json", globals.json, "Print the result as one JSON object");
  app.add_option("--timeout", globals.timeoutMs, "How long to wait for the printer, in ms (default 5000)")
      ->check(CLI::Range(1, 3600000));

  rwcli::AddPrintCommand(app, globals);
  rwcli::AddStatusCommand(app, globals);
  rwcli::AddDiscoverCommand(app, globals);
  rwcli::AddConfigureCommand(app, globals);
  rwcli::AddMaintenanceCommands(app, globals);
  rwcli::AddLabelCommand(app, globals);
  rwcli::AddSymbolCommands(app, globals);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : rwcli::kExitUsage;
  } catch (const rwcli::Failure &f) {
    std::cerr << "rollwise: " << f.what() << std::endl;
    if (globals.json && !f.resultReported)
      std::cout << rwcli::Dump({{"ok", false}, {"exit_code", f.exitCode}, {"error", f.what()}}) << std::endl;
    return f.exitCode;
  } catch (const std::exception &e) {
    std::cerr << "rollwise: " << e.what() << std::endl;
    return rwcli::kExitFailure;
  }
  return rwcli::kExitOk;
}
