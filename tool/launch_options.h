// Command-line choices that point a new window at a printer, so that a
// launcher (the demo, a desktop entry) can open Flashdesk ready to update:
//   --serial DEVICE     add DEVICE to the serial list and choose it
//   --net HOST[:PORT]   choose the network printer at HOST (port 5100)
//   --program FILE      the firmware file
//   --update-then-quit PNG
//                       update at once, save a picture of the window to PNG
//                       when done and end (for runs without a display)
#pragma once

#include <QString>
#include <QStringList>

class Widget;

struct LaunchOptions {
  QString serialDevice;
  QString netAddress;
  int netPort = 0;  // 0: the window's own
  QString program;  // absolute
  QString updateThenQuit;  // the picture's path, when asked
};

// Parses `arguments` (argv, program name first). On a bad value returns
// false with `error` set; --help and --version print and exit as usual.
bool ParseLaunchOptions(const QStringList &arguments, LaunchOptions *options, QString *error);

// Applies the options over what the window loaded from its settings.
void ApplyLaunchOptions(const LaunchOptions &options, Widget &window);
