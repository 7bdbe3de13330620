// A 1 MiB firmware update against the virtual printer with the SDK's fixed
// protocol parameters: over UDP loopback (rate, and the CPU the updating
// thread burns while it waits for acknowledgements), and over a
// pseudo-terminal paced like a 115200 baud line (payload rate against the
// line's 11520 bytes per second). Set ROLLWISE_BENCH_SKIP_SERIAL=1 to leave
// out the serial run, which takes about 100 s.
//
// A real printer is a machine of its own. On a host with two cores or more
// the virtual printer gets the last core and the SDK side the others, so
// the figures are not the two sides taking turns on one core: on a virtual
// machine every switch between the printer process and ours costs several
// microseconds, which would be charged to whichever thread comes next. The
// UDP update is also run with the printer sharing every core, for
// comparison.
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "tests/support/vprinter_process.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kImageSize = 1 << 20;

// The cores this process may use, split into the printer's and the host's.
class CoreSplit {
 public:
  CoreSplit() {
    CPU_ZERO(&all_);
    if (sched_getaffinity(0, sizeof all_, &all_) != 0) return;
    host_ = all_;
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &all_)) last = c;
    if (CPU_COUNT(&all_) < 2 || std::getenv("ROLLWISE_BENCH_SHARED_CORES")) return;
    CPU_ZERO(&printer_);
    CPU_SET(last, &printer_);
    CPU_CLR(last, &host_);
    split_ = true;
  }
  bool Split() const { return split_; }
  // Threads and processes started by the calling thread inherit its cores.
  void Printer() const { Use(split_ ? printer_ : all_); }
  void Host() const { Use(split_ ? host_ : all_); }
  void Shared() const { Use(all_); }

 private:
  static void Use(const cpu_set_t &set) { sched_setaffinity(0, sizeof set, &set); }
  cpu_set_t all_{}, host_{}, printer_{};
  bool split_ = false;
};

// Starts the printer on `cores`' printer side and leaves the caller on the host side.
std::unique_ptr<rwtest::VPrinterProcess> StartPrinter(const CoreSplit &cores, bool shared,
                                                      std::vector<std::string> args) {
  if (!shared) cores.Printer();
  auto printer = std::make_unique<rwtest::VPrinterProcess>(std::move(args), true);
  if (!shared) cores.Host();
  return printer;
}

struct Outcome {
  bool ok = false;
  double seconds = 0, cpuSeconds = 0;
  // Between a data packet going out and the next round's progress report
  // the thread does nothing but wait for the acknowledgement.
  double waitSeconds = 0, waitCpuSeconds = 0;
  int waits = 0;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<unsigned char> Image() {
  std::vector<unsigned char> image(kImageSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 131 + (i >> 11));
  return image;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Samples taken on the updating thread by the written event and the
// progress callback. Reading a thread's CPU clock is a system call that
// costs microseconds on some virtual machines; what one reading adds to a
// span is measured first and taken off every span.
struct WaitMeter {
  static constexpr int kEvery = 8;  // rounds sampled: one in eight, so the readings barely slow the run
  std::thread::id updater;
  int round = 0;
  bool armed = false, sent = false;
  double sentWall = 0, sentCpu = 0, readingCost = 0;
  Outcome *into = nullptr;

  static double ReadingCost() {
    constexpr int kReadings = 2000;
    double first = ThreadCpuSeconds(), last = first;
    for (int i = 0; i < kReadings; ++i) last = ThreadCpuSeconds();
    return (last - first) / kReadings;
  }

  static WaitMeter &Current() {
    static WaitMeter meter;
    return meter;
  }
  static void OnWritten(JX_HANDLE, const unsigned char *bytes, int count, void *) {
    WaitMeter &m = Current();
    if (!m.armed || std::this_thread::get_id() != m.updater || count < 12 || bytes[2] != 0x2E) return;
    m.armed = false;
    m.sent = true;
    m.sentWall = WallSeconds();
    m.sentCpu = ThreadCpuSeconds();
  }
  static void OnProgress(const char *, const char *, void *) {
    WaitMeter &m = Current();
    if (m.sent) {
      // CPU first: the wall reading then stays outside the CPU span.
      m.into->waitCpuSeconds += std::max(0.0, ThreadCpuSeconds() - m.sentCpu - m.readingCost);
      m.into->waitSeconds += WallSeconds() - m.sentWall;
      ++m.into->waits;
      m.sent = false;
    }
    m.armed = m.round++ % kEvery == 0;
  }
};

// Runs the update on a thread of its own, measuring that thread alone.
Outcome Update(JX_HANDLE h, const std::vector<unsigned char> &image) {
  Outcome o;
  JX_Port_AddOnPortWrittenEvent(&WaitMeter::OnWritten, nullptr);
  std::thread worker([&] {
    WaitMeter::Current() = WaitMeter{std::this_thread::get_id(), 0, false, false, 0, 0, WaitMeter::ReadingCost(), &o};
    double cpu = ThreadCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    o.ok = JX_Proto_UpdateProgramFromData(h, image.data(), static_cast<int>(image.size()), nullptr,
                                          &WaitMeter::OnProgress, nullptr) == 1;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.cpuSeconds = ThreadCpuSeconds() - cpu;
  });
  worker.join();
  JX_Port_RemoveOnPortWrittenEvent(&WaitMeter::OnWritten);
  return o;
}

bool SameFile(const std::string &path, const std::vector<unsigned char> &image) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> got(image.size() + 1);
  size_t n = std::fread(got.data(), 1, got.size(), f);
  std::fclose(f);
  return n == image.size() && std::equal(image.begin(), image.end(), got.begin());
}

struct UdpFigures {
  bool exact = false;
  double rate = 0, waiting = 0, waitedUs = 0, waitCpuUs = 0, wholeCpu = 0, seconds = 0;
};

std::optional<UdpFigures> UpdateOverUdp(const CoreSplit &cores, bool shared, const std::vector<unsigned char> &image) {
  // Sharing: the printer, the port's worker and the updating thread all
  // start with every core.
  if (shared) cores.Shared();
  struct BackToHost {
    const CoreSplit &cores;
    ~BackToHost() { cores.Host(); }
  } backToHost{cores};
  const rwtest::TempFolder folder("rollwise-bench-udp");
  const std::string out = folder / "program.bin";
  auto printer = StartPrinter(cores, shared, {"--udp", "127.0.0.1:0", "--program-out", out});
  if (!printer->Ready()) return std::nullopt;
  JX_HANDLE h = JX_Proto_OpenUdp("127.0.0.1", 0, "127.0.0.1", printer->Port("udp"));
  Outcome o = Update(h, image);
  JX_Port_Close(h);
  UdpFigures f;
  f.exact = o.ok && SameFile(out, image);
  std::remove(out.c_str());
  f.seconds = o.seconds;
  f.rate = image.size() / o.seconds / 1e6;
  f.wholeCpu = 100.0 * o.cpuSeconds / o.seconds;
  f.waiting = 100.0 * o.waitCpuSeconds / o.waitSeconds;
  f.waitedUs = 1e6 * o.waitSeconds / o.waits;
  f.waitCpuUs = 1e6 * o.waitCpuSeconds / o.waits;
  return f;
}

int OverUdp(const CoreSplit &cores, const std::vector<unsigned char> &image) {
  auto f = UpdateOverUdp(cores, false, image);
  if (!f) {
    std::printf("udp: the virtual printer did not start\n");
    return 1;
  }
  std::printf("udp 1 MiB update (%s): %s, %.2f s\n",
              cores.Split() ? "printer on a core of its own" : "printer and SDK sharing the cores",
              f->exact ? "byte-exact" : "FAILED", f->seconds);
  std::printf("udp update rate MB/s: %.2f (target >= 2)\n", f->rate);
  std::printf("updating thread CPU %% of one core while it waits for acknowledgements: %.1f (target <= 10)\n",
              f->waiting);
  std::printf("  per acknowledgement: %.1f us waited, %.2f us of CPU\n", f->waitedUs, f->waitCpuUs);
  std::printf("updating thread CPU %% of one core over the whole update, sending included: %.1f\n", f->wholeCpu);
  if (cores.Split()) {
    auto sharing = UpdateOverUdp(cores, true, image);
    if (sharing)
      std::printf("  for comparison, printer sharing every core: %.2f MB/s, %.1f%% while waiting (%.2f us per "
                  "acknowledgement)\n",
                  sharing->rate, sharing->waiting, sharing->waitCpuUs);
  }
  return f->exact && f->rate >= 2.0 && f->waiting <= 10.0 ? 0 : 1;
}

int OverPacedLine(const CoreSplit &cores, const std::vector<unsigned char> &image) {
  const rwtest::TempFolder folder("rollwise-bench-pty");
  const std::string out = folder / "program.bin";
  auto printer = StartPrinter(cores, false, {"--pty", "--pace", "--baud", "115200", "--program-out", out});
  std::string path;
  for (const auto &line : printer->Lines())
    if (line.rfind("pty ", 0) == 0) path = line.substr(4);
  JX_HANDLE h = path.empty() ? nullptr : JX_Proto_OpenCom(path.c_str(), 115200, 8, 0, 0);
  if (h == nullptr) {
    std::printf("pty: could not open the virtual printer's line\n");
    return 1;
  }
  Outcome o = Update(h, image);
  JX_Port_Close(h);
  bool exact = o.ok && SameFile(out, image);
  std::remove(out.c_str());
  double rate = image.size() / o.seconds, share = 100.0 * rate / 11520.0;
  std::printf("115200 baud 1 MiB update: %s, %.1f s\n", exact ? "byte-exact" : "FAILED", o.seconds);
  std::printf("serial payload B/s: %.0f = %.1f%% of 11520 (target >= 85%%)\n", rate, share);
  return exact && share >= 85.0 ? 0 : 1;
}

}  // namespace

int main() {
  const CoreSplit cores;
  cores.Host();
  const auto image = Image();
  int status = OverUdp(cores, image);
  if (std::getenv("ROLLWISE_BENCH_SKIP_SERIAL") == nullptr) status |= OverPacedLine(cores, image);
  return status;
}
