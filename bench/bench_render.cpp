// The virtual printer's print engine: rendering a 576 x 2000-dot receipt
// with text, a raster image and three symbols (Code 128, QR, PDF417),
// from the first byte to the PNG file on disk, with a fresh engine each
// time as a new connection would have; and a text of megabytes without a
// line feed, which the printer wraps at the paper's width line after line,
// so its cost must grow in proportion to its length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sim/render/print_engine.h"
#include "tests/support/temp_folder.h"

namespace {

std::string LE16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

std::string Receipt() {
  std::string s = B({0x1B, '@', 0x1B, 'a', 1, 0x1D, '!', 0x11}) + "ROLLWISE STORE\n" + B({0x1D, '!', 0, 0x1B, 'a', 0});
  for (int line = 0; line < 28; ++line) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d Item number %-20d %8.2f\n", line, line * 7919 % 100000, line * 3.25);
    s += text;
  }
  s += "\xe5\x90\x88\xe8\xae\xa1 Total 1234.56\n";
  // A 576 x 400 picture in GS v 0 blocks of 24 rows.
  for (int y = 0; y < 400; y += 24) {
    const int rows = std::min(24, 400 - y);
    s += B({0x1D, 'v', '0', 0}) + LE16(72) + LE16(rows);
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < 72; ++b) s += char(((y + r) / 8 + b) % 3 == 0 ? 0xF0 : (y + r + b) % 5 == 0 ? 0x3C : 0x00);
  }
  s += B({0x1B, 'a', 1, 0x1D, 'w', 2, 0x1D, 'h', 80, 0x1D, 'H', 2});
  const std::string code = "{BINV-2024-{C" + B({12, 34, 56, 78});
  s += B({0x1D, 'k', 73, int(code.size())}) + code + "\n";
  const std::string url = "https://example.com/receipt/2024/000123456789?check=ABCDEF";
  s += B({0x1D, 'w', 5, 0x1D, 'k', 97, 0, 2}) + LE16(int(url.size())) + url + "\n";
  const std::string pdf = "RECEIPT 000123456789 TOTAL 1234.56 EUR";
  s += B({0x1D, '(', 'k', 3, 0, 0x30, 0x41, 4}) + B({0x1D, '(', 'k', 3, 0, 0x30, 0x43, 2}) +
       B({0x1D, '(', 'k', 3, 0, 0x30, 0x44, 3}) + B({0x1D, '(', 'k'}) + LE16(int(pdf.size()) + 3) + "0P0" + pdf +
       B({0x1D, '(', 'k', 3, 0, 0x30, 0x51, 0x30});
  s += "\n" + B({0x1B, 'a', 1}) + "Thank you!\n" + B({0x1B, 'J', 179, 0x1B, 'i'});
  return s;
}

void RenderReceipt(benchmark::State &state) {
  const std::string stream = Receipt();
  // A folder of this run's own: two runs at once must not remove each
  // other's pictures.
  const rwtest::TempFolder folder("rollwise-bench-render");
  const std::filesystem::path &dir = folder.path();
  int height = 0;
  for (auto _ : state) {
    std::string job;
    rwsim::PrintEngine engine({576, dir.string()}, [&](const std::string &line) { job = line; });
    engine.Feed(reinterpret_cast<const uint8_t *>(stream.data()), stream.size());
    engine.Flush();
    const size_t at = job.find("\"height\":");
    height = at == std::string::npos ? 0 : std::stoi(job.substr(at + 9));
    benchmark::DoNotOptimize(job);
  }
  state.counters["rows"] = height;
}
BENCHMARK(RenderReceipt)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class Figure : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration)
        std::printf("receipt render time (576 x %d dots, text, image, 3 symbols, PNG): %.1f ms (target < 50 ms)\n",
                    int(run.counters.at("rows").value), run.GetAdjustedRealTime());
  }
};

}  // namespace

// The first receipt of a process also opens the fonts and renders every
// glyph once; later engines find them in the shared cache.
void FirstReceipt() {
  const std::string stream = Receipt();
  const auto start = std::chrono::steady_clock::now();
  rwsim::PrintEngine engine({576, ""}, [](const std::string &) {});
  engine.Feed(reinterpret_cast<const uint8_t *>(stream.data()), stream.size());
  engine.Flush();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("first receipt of the process (fonts opened, glyphs rendered, no PNG): %.1f ms\n", ms);
}

// Processor time of a fresh engine printing `mib` MiB of text without a
// line feed (no PNG files), measured in a child process so that the heap
// one run leaves behind does not weigh on the next.
double LongLineMs(int mib) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string text(size_t(mib) << 20, 'W');
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    rwsim::PrintEngine engine({576, ""}, [](const std::string &) {});
    engine.Feed(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    engine.Flush();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    const double ms = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    ssize_t ignored = ::write(pipeFds[1], &ms, sizeof ms);
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  double ms = -1;
  if (child < 0 || ::read(pipeFds[0], &ms, sizeof ms) != ssize_t(sizeof ms)) ms = -1;
  ::close(pipeFds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return ms;
}

// The two sizes take turns and the best of five counts, so that other work
// on the machine weighs on both alike.
void LongLine() {
  double small = 1e300, large = 1e300;
  for (int round = 0; round < 5; ++round) {
    small = std::min(small, LongLineMs(2));
    large = std::min(large, LongLineMs(8));
  }
  if (small <= 0 || large <= 0) {
    std::printf("text without a line feed: not measured\n");
    return;
  }
  const double ratio = large / small;
  std::printf("text without a line feed (processor time): 2 MiB %.0f ms, 8 MiB %.0f ms, %.2f times (target <= 4) %s\n",
              small, large, ratio, ratio <= 4 ? "ok" : "MISSED");
}

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  FirstReceipt();
  LongLine();
  Figure reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
