// Discovery figure: 50 virtual printers answer one search of 1000 ms, and
// every one of them must be reported, by both of its replies. Broadcasts
// stay inside a private network namespace: the program re-runs itself
// there (scripts/netns-run) and skips where namespaces are unavailable.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rollwise.h"
#include "tests/support/private_network.h"
#include "tests/support/vprinter_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPrinters = 50;
constexpr unsigned kSearchMs = 1000;

struct Found {
  std::mutex mutex;
  std::set<std::pair<std::string, std::string>> replies;  // MAC and name
  Clock::time_point start, lastNew;
  int reports = 0;
};

void Collect(const char *, const char *mac, const char *, const char *name, void *user) {
  auto *found = static_cast<Found *>(user);
  std::lock_guard lock(found->mutex);
  ++found->reports;
  if (found->replies.emplace(mac, name).second) found->lastNew = Clock::now();
}

}  // namespace

int main(int, char **argv) {
  rwtest::RunProgramInPrivateNetwork(argv);
  if (!rwtest::InPrivateNetwork()) {
    std::printf("bench_discovery: skipped, private network namespaces are not available here\n");
    return 0;
  }

  std::vector<std::unique_ptr<rwtest::VPrinterProcess>> printers;
  for (int i = 0; i < kPrinters; ++i) {
    char mac[18], name[16];
    std::snprintf(mac, sizeof mac, "02-00-00-00-01-%02X", i);
    std::snprintf(name, sizeof name, "printer-%02d", i);
    printers.push_back(std::make_unique<rwtest::VPrinterProcess>(
        std::vector<std::string>{"--discovery", "0.0.0.0:3289", "--str-discovery", "0.0.0.0:22222", "--mac", mac,
                                 "--name", name},
        true));
    if (!printers.back()->Ready()) {
      std::fprintf(stderr, "bench_discovery: virtual printer %d did not start\n", i);
      return 1;
    }
  }

  Found found;
  found.start = found.lastNew = Clock::now();
  JX_Port_EnumNetPrinter(kSearchMs, nullptr, &Collect, &found);
  const double searchMs = std::chrono::duration<double, std::milli>(Clock::now() - found.start).count();
  const double allMs = std::chrono::duration<double, std::milli>(found.lastNew - found.start).count();
  const size_t expected = 2 * kPrinters;  // a named EPSON reply and a STR_BCAST reply each
  const bool ok = found.replies.size() == expected;
  std::printf("JX_Port_EnumNetPrinter(%u ms) with %d virtual printers: %zu of %zu distinct replies reported "
              "(%d reports in all), the last new one after %.0f ms, search took %.0f ms (target: all reported) %s\n",
              kSearchMs, kPrinters, found.replies.size(), expected, found.reports, allMs, searchMs,
              ok ? "ok" : "MISSED");
  return ok ? 0 : 1;
}
