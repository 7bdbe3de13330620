// Each command adds itself to the program; its work runs when it is chosen.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/context.h"

namespace rwcli {

void AddPrintCommand(CLI::App &app, const Globals &globals);
void AddStatusCommand(CLI::App &app, const Globals &globals);
void AddDiscoverCommand(CLI::App &app, const Globals &globals);
void AddConfigureCommand(CLI::App &app, const Globals &globals);
void AddMaintenanceCommands(CLI::App &app, const Globals &globals);  // update, read-flash
void AddLabelCommand(CLI::App &app, const Globals &globals);
void AddSymbolCommands(CLI::App &app, const Globals &globals);  // barcode, qr

}  // namespace rwcli
