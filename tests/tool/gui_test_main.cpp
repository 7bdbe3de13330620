// The tool suite's entry point: one application object for every test,
// on the off-screen platform, with the settings of a private folder, in a
// private network namespace (a window searches the network as it opens).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/private_network.h"
#include "tool/app_setup.h"

// The off-screen platform plugin never frees its screen; that is Qt's, not
// ours, and would fail every sanitizer run.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libqoffscreen.so\n"
         "leak:QScreen::QScreen\n"
         "leak:QPlatformScreen::QPlatformScreen\n"
         "leak:QWindowSystemInterface::handleScreenAdded\n";
}

int main(int argc, char **argv) {
  rwtest::RunProgramInPrivateNetwork(argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test may read or write the settings of whoever runs the suite; the
  // tests that use settings point this at folders of their own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication app(argc, argv);
  SetApplicationIdentity();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
