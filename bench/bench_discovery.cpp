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

// Runs this program again inside a private network; its exit status, or
// 0 with a message where namespaces are unavailable.
int RunInPrivateNetwork() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  const std::string script = std::string(ROLLWISE_SOURCE_DIR) + "/scripts/netns-run";
  if (std::system((script + " true >/dev/null 2>&1").c_str()) != 0) {
    std::printf("bench_discovery: skipped, private network namespaces are not available here\n");
    return 0;
  }
  const int status = std::system((script + " env ROLLWISE_IN_NETNS=1 '" + self + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main() {
  if (std::getenv("ROLLWISE_IN_NETNS") == nullptr) return RunInPrivateNetwork();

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
