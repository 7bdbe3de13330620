// rollwise-render FILE --out DIR [--width N]: renders a captured printer
// byte stream to PNG pictures and prints one JSON line per job.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "sim/render/render_file.h"
#include "sim/render/render_limits.h"

namespace {

// The exit status 2 marks bad arguments; --help prints the same text but exits with 0.
int Usage() {
  std::fprintf(stderr,
               "usage: rollwise-render FILE --out DIR [--width N]\n"
               "  renders the receipts, pages and labels in FILE as PNG files in DIR\n"
               "  (N: paper width in dots, %d to %d, default 576)\n",
               rwsim::kMinWidthDots, rwsim::kMaxWidthDots);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  rwsim::EngineOptions options;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given as the last argument, with no value after it, falls through to the final
    // branch and ends in usage.
    if (arg == "--out" && i + 1 < argc) {
      options.outDir = argv[++i];
    } else if (arg == "--width" && i + 1 < argc) {
      char *end = nullptr;
      const long width = std::strtol(argv[++i], &end, 10);
      // A non-zero *end means characters after the number: "576x" and "abc" are rejected, and ""
      // parses as 0, which lies below the minimum.
      if (*end || width < rwsim::kMinWidthDots || width > rwsim::kMaxWidthDots) return Usage();
      options.widthDots = int(width);
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (input.empty() && (arg.empty() || arg[0] != '-')) {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || options.outDir.empty()) return Usage();

  std::string error;
  const bool ok = rwsim::RenderFile(input, options, [](const std::string &line) { std::cout << line << '\n'; }, &error);
  // Flushing first puts the lines of jobs rendered before a read error out ahead of the message on
  // stderr.
  std::cout.flush();
  if (!ok) {
    std::fprintf(stderr, "rollwise-render: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
