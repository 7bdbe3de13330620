// Two ways of doing the same job timed in one process: ours against a floor
// built from the same libraries. Runs alternate between the two, so that a
// machine shared with other work slows both alike, and each figure is the
// median CPU time of one run (other processes do not inflate CPU time).
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

inline double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Comparison {
  double oursMs = 0;
  double floorMs = 0;
  // Floor time over ours: 1.0 is at the floor, above 1.0 faster than it.
  double Ratio() const { return oursMs > 0 ? floorMs / oursMs : 0; }
};

// Median CPU milliseconds per run of each, over `rounds` alternating
// samples; a sample repeats a run until it has taken about 5 ms, so that
// short runs are not lost in the clock's grain.
inline Comparison CompareCpu(const std::function<void()> &ours, const std::function<void()> &floor, int rounds = 25) {
  ours();  // warm caches and allocator
  floor();
  const double before = CpuMs();
  ours();
  const double once = std::max(1e-3, CpuMs() - before);
  const int batch = std::max(1, int(5.0 / once));
  auto sample = [&](const std::function<void()> &run) {
    const double start = CpuMs();
    for (int i = 0; i < batch; ++i) run();
    return (CpuMs() - start) / batch;
  };
  std::vector<double> a, b;
  for (int r = 0; r < rounds; ++r) {
    a.push_back(sample(ours));
    b.push_back(sample(floor));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return {a[a.size() / 2], b[b.size() / 2]};
}

// One line per comparison; true when the ratio meets `target`.
inline bool Report(const char *what, const char *floorName, const Comparison &c, double target) {
  const bool met = c.Ratio() >= target;
  std::printf("  %-44s ours %8.3f ms   %-26s %8.3f ms   ratio %.2f (target >= %.2f)%s\n", what, c.oursMs, floorName,
              c.floorMs, c.Ratio(), target, met ? "" : "  MISSED");
  return met;
}

}  // namespace bench
