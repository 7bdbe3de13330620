// The command line of rollwise-printer-app.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace printer_app {

struct PrinterToAdd {
  std::string name, driver, uri;
};

struct AppOptions {
  int port = 8631;          // 0: any free port
  std::string state_dir;    // printers, settings and the spool
  std::string log = "-";    // "-": standard error
  std::string log_level = "info";
  std::vector<PrinterToAdd> printers;
  bool help = false;
  bool version = false;
};

// The options, or nullopt with `why` for an argument that does not parse.
std::optional<AppOptions> ParseAppOptions(int argc, char **argv, std::string *why);
const char *AppUsage();
// $XDG_STATE_HOME/rollwise-printer-app, else ~/.local/state/rollwise-printer-app.
std::string DefaultStateDir();

}  // namespace printer_app
