// The tool suite's entry point: one application object for every test,
// on the off-screen platform, with the settings of a private folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "tool/app_setup.h"

int main(int argc, char **argv) {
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
