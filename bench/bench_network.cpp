// Network figures against the virtual printer on loopback: the round trip
// of a real-time status query, and the rate of 1 MiB raw writes over TCP.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "rollwise.h"
#include "tests/support/vprinter_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts a copy and takes the upper middle element, so 2000 samples give index 1000; callers must
// pass at least one value, since an empty vector would be indexed out of range.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  rwtest::VPrinterProcess vp;
  if (!vp.Ready()) {
    std::fprintf(stderr, "bench_network: the virtual printer did not start (%s)\n", rwtest::VPrinterBinary().c_str());
    return 1;
  }
  JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", vp.TcpPort(), 3000, 0);
  if (!h) {
    std::fprintf(stderr, "bench_network: cannot connect\n");
    return 1;
  }
  // Becomes 1 when either target is missed and is the exit code; connection, status or write
  // failures return 1 at once instead.
  int status = 0;

  std::vector<double> roundTrips;
  for (int i = 0; i < 2200; ++i) {
    auto start = Clock::now();
    const int answer = JX_Pos_QueryRTStatus(h, 2000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (answer != 0x12121212) {
      std::fprintf(stderr, "bench_network: unexpected status %08X\n", static_cast<unsigned>(answer));
      return 1;
    }
    // 2200 queries with the first 200 dropped leave 2000 samples for the median.
    if (i >= 200) roundTrips.push_back(ms);  // the first ones warm up
  }
  const double rt = Median(roundTrips);
  std::printf("JX_Pos_QueryRTStatus round trip median: %.3f ms (target < 2 ms) %s\n", rt, rt < 2 ? "ok" : "MISSED");
  if (rt >= 2) status = 1;

  std::vector<unsigned char> mib(1 << 20, 'x');
  std::vector<double> rates;
  for (int i = 0; i < 60; ++i) {
    auto start = Clock::now();
    const int n = JX_Port_Write(h, mib.data(), static_cast<int>(mib.size()), 10000);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (n != static_cast<int>(mib.size())) {
      std::fprintf(stderr, "bench_network: write returned %d\n", n);
      return 1;
    }
    // MB here is 1e6 bytes: 1048576 bytes written in 5 ms give about 210 MB/s. The first 10 writes
    // are dropped, leaving 50.
    if (i >= 10) rates.push_back(mib.size() / s / 1e6);
  }
  // Sustained: the printer has to take everything in as well.
  vp.Control("wait-printed 30000");
  const double rate = Median(rates);
  std::printf("1 MiB JX_Port_Write over TCP: %.0f MB/s median (target >= 200 MB/s) %s\n", rate,
              rate >= 200 ? "ok" : "MISSED");
  if (rate < 200) status = 1;

  JX_Port_Close(h);
  return status;
}
