// JX_Pos_PrintTextInGBK of a 40-character receipt line into a memory buffer:
// the whole call (handle pin, GBK conversion, one write).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "rollwise.h"

namespace {

// 20 Chinese characters and 20 ASCII ones: 60 bytes in GBK.
constexpr char16_t kLineText[] = u"商品名称数量单价金额合计找零现金支付谢谢x2 @12.50 = 25.00 OK";
static_assert(sizeof kLineText / sizeof kLineText[0] == 41, "a 40-character line");
const uint16_t *const kLine = reinterpret_cast<const uint16_t *>(kLineText);

constexpr int kCapacity = 1 << 26;
constexpr int64_t kCallsPerClear = 1000000;  // 60 MB of lines, then the buffer starts again

double g_callsPerCpuSecond = 0, g_callsPerWallSecond = 0;

void BM_PrintTextInGBK(benchmark::State &state) {
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(kCapacity);
  if (h == nullptr) {
    state.SkipWithError("no memory buffer");
    return;
  }
  int64_t sinceClear = 0;
  for (auto _ : state) {
    // One clear per million calls: an atomic store, far below the noise.
    if (++sinceClear == kCallsPerClear) {
      JX_Port_ClearMemoryBufferData(h);
      sinceClear = 0;
    }
    if (JX_Pos_PrintTextInGBK(h, kLine) != 1) {
      state.SkipWithError("print failed");
      break;
    }
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  JX_Port_Close(h);
}
BENCHMARK(BM_PrintTextInGBK)->MinTime(2.0);

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto &run : runs) {
      if (auto it = run.counters.find("calls/s"); it != run.counters.end()) g_callsPerCpuSecond = it->second;
      if (run.iterations > 0 && run.real_accumulated_time > 0)
        g_callsPerWallSecond = static_cast<double>(run.iterations) / run.real_accumulated_time;
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  // CPU time is the figure: the machine may be shared, and wall time then
  // counts other programs too. Both are shown.
  std::printf("JX_Pos_PrintTextInGBK, 40-character line into a memory buffer\n"
              "calls/s: %.2e (target >= 1e6; wall clock %.2e)\n",
              g_callsPerCpuSecond, g_callsPerWallSecond);
  return g_callsPerCpuSecond >= 1e6 ? 0 : 1;
}
