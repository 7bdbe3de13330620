// The real-time status round trip (JX_Pos_QueryRTStatus over TCP) side by
// side with its floor: a bare blocking C client asking the same pong server
// for the same four bytes. Both are timed on the wall clock (a round trip is
// mostly waiting), in alternating batches so that a busy machine slows both
// alike; each figure is the median batch's time per round trip.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/side_by_side.h"
#include "bench/status_floor.h"
#include "rollwise.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatch = 200;
constexpr int kRounds = 31;

template <class Trip>
double MsPerTrip(Trip &&trip) {
  const auto start = Clock::now();
  for (int i = 0; i < kBatch; ++i)
    if (!trip()) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kBatch;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const int port = pong_server_start();
  JX_HANDLE h = port ? JX_Port_OpenTcp(nullptr, "127.0.0.1", port, 3000, ROLLWISE_STATUS_PUSH_OFF) : nullptr;
  const int fd = port ? floor_connect(port) : -1;
  if (!h || fd < 0) {
    std::fprintf(stderr, "bench_status_round_trip: cannot reach the pong server: %s\n", rollwise_last_error_message());
    return 2;
  }
  auto ours = [&] { return JX_Pos_QueryRTStatus(h, 2000) == 0x12121212; };
  auto floor = [&] { return floor_query_status(fd) == 1; };

  MsPerTrip(ours);  // warm up both paths
  MsPerTrip(floor);
  std::vector<double> a, b;
  for (int r = 0; r < kRounds; ++r) {
    a.push_back(MsPerTrip(ours));
    b.push_back(MsPerTrip(floor));
    if (a.back() < 0 || b.back() < 0) {
      std::fprintf(stderr, "bench_status_round_trip: a status query failed: %s\n", rollwise_last_error_message());
      return 2;
    }
  }
  const bench::Comparison c{Median(a), Median(b)};
  std::printf("Real-time status round trip over TCP (wall clock, per query):\n");
  const bool met = bench::Report("JX_Pos_QueryRTStatus", "bare C client", c, 0.85);
  JX_Port_Close(h);
  close(fd);
  return met ? 0 : 1;
}
