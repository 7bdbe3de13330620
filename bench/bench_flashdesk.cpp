// Flashdesk's figures, on the off-screen platform:
//  - start: from starting the program to its window being shown, as a new
//    process each time (libraries loaded, catalogue, settings, work thread);
//  - event-loop latency: how late a 5 ms timer of the window's thread fires
//    while the window runs 1 MiB updates over UDP against the virtual
//    printer, with a progress message every 256 bytes; loopback is the
//    fastest link, so the messages come fastest there.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/private_network.h"
#include "tests/support/vprinter_process.h"
#include "tool/app_setup.h"
#include "tool/widget.h"
#include "tool/work_object.h"

extern char **environ;

namespace {

constexpr int kStarts = 5;
constexpr double kStartTargetMs = 1000;
constexpr int kTickMs = 5;
constexpr double kLatencyTargetMs = 50;
constexpr int kImageSize = 1 << 20;
constexpr int kUpdates = 5;

int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The child: does what the program's main() does up to a shown window,
// then prints the clock and leaves.
int ShowWindowOnce(int argc, char **argv) {
  QApplication app(argc, argv);
  SetApplicationIdentity();
  QTranslator translator;
  InstallCatalogue(translator, QLocale::system());
  Widget window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::printf("%lld\n", static_cast<long long>(MonotonicNs()));
  return 0;
}

// Milliseconds from spawning the program to its window shown, or -1.
double TimeOneStart(const char *self) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char *args[] = {const_cast<char *>(self), const_cast<char *>("--show-window"), nullptr};
  const int64_t started = MonotonicNs();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[64];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
  return (std::atoll(text.c_str()) - started) / 1e6;
}

int StartFigures(const char *self) {
  std::vector<double> ms;
  for (int i = 0; i < kStarts; ++i) ms.push_back(TimeOneStart(self));
  if (*std::min_element(ms.begin(), ms.end()) < 0) {
    std::printf("start: the window did not show\n");
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("window shown after start, ms: median %.0f, slowest %.0f of %d starts (target < %.0f)\n",
              ms[ms.size() / 2], ms.back(), kStarts, kStartTargetMs);
  return ms.back() < kStartTargetMs ? 0 : 1;
}

int LatencyFigures(int argc, char **argv, const QString &folder) {
  QApplication app(argc, argv);
  SetApplicationIdentity();
  QTemporaryDir work(folder + "/latency-XXXXXX");
  const std::string received = work.path().toStdString() + "/received.bin";
  rwtest::VPrinterProcess printer({"--udp", "127.0.0.1:0", "--program-out", received}, true);
  if (!printer.Ready()) {
    std::printf("latency: the virtual printer did not start\n");
    return 1;
  }
  const QString image = work.path() + "/image.bin";
  std::vector<char> bytes(kImageSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 10));
  std::ofstream(image.toStdString(), std::ios::binary).write(bytes.data(), kImageSize);

  Widget window;
  window.findChild<QRadioButton *>("rbNet")->setChecked(true);
  window.findChild<QComboBox *>("cbxNetAddress")->setEditText("127.0.0.1");
  window.findChild<QLineEdit *>("lineEditNetPort")->setText(QString::number(printer.Port("udp")));
  window.findChild<QLineEdit *>("lineEditProgram")->setText(image);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  int finished = 0, succeeded = 0, messages = 0;
  QObject::connect(window.controller().worker(), &WorkObject::onMessage, &window, [&](const QString &m) {
    ++messages;
    if (m.startsWith("Update Success")) ++succeeded;
  });
  QObject::connect(window.controller().worker(), &WorkObject::onUpdateProgramFinished, &window,
                   [&] { ++finished; });
  std::vector<double> lateMs;
  QElapsedTimer clock;
  qint64 last = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    lateMs.push_back(std::max(0.0, (now - last) / 1e6 - kTickMs));
    last = now;
  });
  auto *button = window.findChild<QPushButton *>("btnUpdateProgram");
  bool exact = true;
  QElapsedTimer updating;
  qint64 updatingMs = 0;
  for (int run = 0; run < kUpdates; ++run) {
    clock.start();
    last = 0;
    tick.start(kTickMs);
    updating.start();
    QTest::mouseClick(button, Qt::LeftButton);
    while (finished <= run && updating.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick.stop();
    updatingMs += updating.elapsed();
    std::ifstream in(received, std::ios::binary);
    const std::vector<char> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    exact = exact && got == bytes;
    std::remove(received.c_str());
  }
  exact = exact && succeeded == kUpdates;
  std::sort(lateMs.begin(), lateMs.end());
  const double worst = lateMs.empty() ? 1e9 : lateMs.back();
  const double p99 = lateMs.empty() ? 1e9 : lateMs[lateMs.size() * 99 / 100];
  std::printf("%d updates of 1 MiB from the window over UDP: %s, %.2f s each, %d messages reported\n", kUpdates,
              exact ? "byte-exact" : "FAILED", updatingMs / 1000.0 / kUpdates, messages);
  std::printf("window thread lateness during it, ms: 99%% %.1f, worst %.1f over %zu ticks of %d ms (target < %.0f)\n",
              p99, worst, lateMs.size(), kTickMs, kLatencyTargetMs);
  return exact && worst < kLatencyTargetMs ? 0 : 1;
}

}  // namespace

// Only the figures go to the output; the platform's notes do not.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

int main(int argc, char **argv) {
  // A window searches the network as it opens: keep its broadcasts in.
  rwtest::RunProgramInPrivateNetwork(argv);
  if (!rwtest::InPrivateNetwork()) {
    std::printf("bench_flashdesk: skipped, private network namespaces are not available here\n");
    return 0;
  }
  qInstallMessageHandler(Quiet);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && std::strcmp(argv[1], "--show-window") == 0) return ShowWindowOnce(argc, argv);
  // The windows read and write settings of their own, not the user's.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  int status = StartFigures(argv[0]);
  status |= LatencyFigures(argc, argv, config.path());
  return status;
}
