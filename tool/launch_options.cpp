/*
 * Turns the command line into LaunchOptions and then applies them to the window. Parsing only
 * validates and converts values, with file paths made absolute against the current folder.
 * Applying happens after the window exists and has loaded its settings, so any option given
 * replaces the loaded choice.
 */
#include "tool/launch_options.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "tool/widget.h"

bool ParseLaunchOptions(const QStringList &arguments, LaunchOptions *options, QString *error) {
  QCommandLineParser parser;
  parser.setApplicationDescription("Flashdesk: replaces a printer's firmware.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption serial("serial", "Add DEVICE to the serial ports and choose it.", "DEVICE");
  const QCommandLineOption net("net", "Choose the network printer at HOST (PORT: 5100).", "HOST[:PORT]");
  const QCommandLineOption program("program", "Use FILE as the firmware.", "FILE");
  const QCommandLineOption updateThenQuit(
      "update-then-quit", "Start the update at once; when it ends, save a picture of the window to PNG and quit.",
      "PNG");
  parser.addOptions({serial, net, program, updateThenQuit});
  // Unknown options or a missing value end here with Qt's own message.
  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return false;
  }
  // Exits the process, as command-line programs do.
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    *error = "unexpected argument " + parser.positionalArguments().front();
    return false;
  }

  options->serialDevice = parser.value(serial);
  if (parser.isSet(net)) {
    const QString value = parser.value(net);
    const int colon = value.lastIndexOf(':');
    options->netAddress = colon < 0 ? value : value.left(colon);
    if (colon >= 0) {
      bool number = false;
      options->netPort = value.mid(colon + 1).toInt(&number);
      // An empty or non-numeric port, as in "host:", fails the toInt conversion and is rejected
      // here, before the host is checked.
      if (!number || options->netPort < 1 || options->netPort > 65535) {
        *error = "--net: the port of " + value + " is not 1 to 65535";
        return false;
      }
    }
    // ":5100" passes the port check but leaves no host, so it is refused here.
    if (options->netAddress.isEmpty()) {
      *error = "--net: no host in " + value;
      return false;
    }
  }
  if (parser.isSet(program)) options->program = QFileInfo(parser.value(program)).absoluteFilePath();
  if (parser.isSet(updateThenQuit)) options->updateThenQuit = QFileInfo(parser.value(updateThenQuit)).absoluteFilePath();
  return true;
}

void ApplyLaunchOptions(const LaunchOptions &options, Widget &window) {
  // Each option is applied only when given, so an absent one leaves the window's own setting
  // untouched.
  if (!options.serialDevice.isEmpty()) window.addSerialPort(options.serialDevice);
  if (!options.netAddress.isEmpty()) window.chooseNetPrinter(options.netAddress, options.netPort);
  if (!options.program.isEmpty()) window.chooseProgram(options.program);
  // This comes last so that the update it starts uses the serial or network port and the program
  // chosen above.
  if (!options.updateThenQuit.isEmpty()) window.updateThenQuit(options.updateThenQuit);
}
