// A virtual printer started for one job: `preview:DIR` needs no printer.
// rollwise-vprinter renders what it prints into DIR, and names each
// picture when it is done.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace rwcli {

class PreviewPrinter {
 public:
  // Starts rollwise-vprinter on a free loopback port; throws a Failure
  // when it cannot be found or does not come up.
  explicit PreviewPrinter(const std::string &folder);
  ~PreviewPrinter();
  PreviewPrinter(const PreviewPrinter &) = delete;
  PreviewPrinter &operator=(const PreviewPrinter &) = delete;

  int TcpPort() const { return port_; }
  // Ends the printer once everything was printed; the pictures it drew.
  std::vector<std::string> Finish();

 private:
  bool ReadLine(std::string *line, int timeoutMs);
  void Stop();

  pid_t pid_ = -1;
  int out_ = -1;  // its standard output
  int port_ = 0;
  std::string pending_;
};

// rollwise-vprinter beside this program, in the build tree, or on PATH.
std::string FindVirtualPrinter();

}  // namespace rwcli
