// flashdesk: the firmware update window.
#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

#include "tool/app_setup.h"
#include "tool/launch_options.h"
#include "tool/widget.h"

// Exits with 2 on a bad option. The translator is declared before the window so it outlives it.
int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  SetApplicationIdentity();
  LaunchOptions options;
  QString error;
  if (!ParseLaunchOptions(QApplication::arguments(), &options, &error)) {
    std::fprintf(stderr, "flashdesk: %s (see --help)\n", qPrintable(error));
    return 2;
  }
  QTranslator translator;
  // Its result is ignored: without a catalogue the window keeps its source texts.
  InstallCatalogue(translator, QLocale::system());

  Widget window;
  ApplyLaunchOptions(options, window);
  window.show();
  return QApplication::exec();
}
