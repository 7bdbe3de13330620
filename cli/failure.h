// How a command fails: an exit code that says what went wrong (the man
// page lists them) and a sentence that says why.
#pragma once

#include <stdexcept>
#include <string>

namespace rwcli {

enum ExitCode : int {
  kExitOk = 0,
  kExitFailure = 1,        // anything not listed below
  kExitUsage = 2,          // bad option, argument or printer address
  kExitInput = 3,          // a file missing or unreadable, a document that does not parse
  kExitUnreachable = 4,    // the printer could not be opened or connected
  kExitNotReady = 5,       // the printer reports that it cannot print
  kExitCommunication = 6,  // the printer stopped answering, or did not confirm
  kExitCancelled = 130,    // interrupted (Ctrl-C)
};

struct Failure : std::runtime_error {
  // `reported`: the command already gave its result (--json), so only the
  // sentence remains to be said.
  Failure(int code, const std::string &message, bool reported = false)
      : std::runtime_error(message), exitCode(code), resultReported(reported) {}
  int exitCode;
  bool resultReported;
};

// The exit code for the reason the library recorded for its last call.
int ExitCodeForLastError();
// Throws a Failure with `what` and the library's reason for its last call.
[[noreturn]] void FailWithLastError(const std::string &what);

}  // namespace rwcli
