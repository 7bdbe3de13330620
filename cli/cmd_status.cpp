// rollwise status: what the printer reports, in words. It asks for the
// real-time status (DLE EOT 1-4) and listens to the status the printer
// pushes; the exit code says whether it can print.
#include <chrono>
#include <memory>
#include <thread>

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/failure.h"
#include "cli/status_words.h"

namespace rwcli {
namespace {

struct StatusOptions {
  bool noPush = false;
};

// When push is used, the loop polls every 5 ms for up to timeoutMs. It stops early when a push
// arrives (at becomes non-zero) or the query call fails.
void Run(const StatusOptions &o, const Globals &globals) {
  const Address address =
      RequirePrinter(globals, {AddressKind::kTcp, AddressKind::kSerial, AddressKind::kUsb}, "status");
  Handle port = OpenPrintPort(address, globals.timeoutMs, !o.noPush);

  uint64_t error = 0, info = 0, at = 0;
  bool pushed = false;
  if (!o.noPush) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(globals.timeoutMs);
    while (JX_Printer_GetPrinterStatusInfo(port.get(), &error, &info, &at) && at == 0 &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pushed = at != 0;
  }
  // A zero result means no real-time reply. The command fails only when neither the query nor a
  // push produced a status.
  const int rt = JX_Pos_QueryRTStatus(port.get(), globals.timeoutMs);
  if (rt == 0 && !pushed) FailWithLastError("the printer at " + address.text + " did not report its status");
  unsigned received = 0, printed = 0;
  // Both counters are fetched every time but only reported with a pushed status.
  JX_Printer_GetPrinterReceivedInfo(port.get(), &received, nullptr);
  JX_Printer_GetPrinterPrintedInfo(port.get(), &printed, nullptr);

  // The report combines the pushed words, when present, with the real-time result, when non-zero.
  const StatusReport report = DescribeStatus(pushed, error, info, rt != 0, unsigned(rt));
  nlohmann::json result;
  result["printer"] = address.text;
  result["ready"] = report.ready;
  result["conditions"] = report.conditions;
  if (pushed) {
    result["pushed"] = {{"error", error}, {"info", info}, {"received", received}, {"printed", printed}};
  }
  if (rt != 0) {
    result["realtime"] = nlohmann::json::array();
    // The four real-time bytes are listed in order, bytes 1 to 4.
    for (int n = 1; n <= 4; ++n) result["realtime"].push_back(ROLLWISE_RT_STATUS_BYTE(rt, n));
  }
  std::string human = address.text + ": " + (report.ready ? "ready" : "cannot print") + "\n";
  human += "  conditions: " + (report.conditions.empty() ? std::string("none") : Join(report.conditions)) + "\n";
  if (pushed) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "  pushed status: error 0x%06llx, information 0x%02llx; %u bytes received, %u printed\n",
                  static_cast<unsigned long long>(error), static_cast<unsigned long long>(info), received, printed);
    human += line;
  }
  if (rt != 0) {
    char line[96];
    std::snprintf(line, sizeof line, "  real-time status: %02x %02x %02x %02x\n", ROLLWISE_RT_STATUS_BYTE(rt, 1),
                  ROLLWISE_RT_STATUS_BYTE(rt, 2), ROLLWISE_RT_STATUS_BYTE(rt, 3), ROLLWISE_RT_STATUS_BYTE(rt, 4));
    human += line;
  }
  Emit(globals, result, human);
  // The report is emitted before the throw, so a printer that cannot print still has its status
  // shown.
  if (!report.ready) throw Failure(kExitNotReady, "the printer cannot print: " + Join(report.conditions), true);
}

}  // namespace

// --no-push opens the port without status push, so only the real-time query is used.
void AddStatusCommand(CLI::App &app, const Globals &globals) {
  auto o = std::make_shared<StatusOptions>();
  CLI::App *cmd = app.add_subcommand("status", "Show the printer's status in words; exit 5 when it cannot print");
  cmd->add_flag("--no-push", o->noPush, "Only ask for the real-time status (printers without status push)");
  cmd->callback([o, &globals] { Run(*o, globals); });
}

}  // namespace rwcli
