/*
 * Shared command helpers: RequirePrinter parses and checks the -p address, ReadInput loads a whole
 * file or standard input under a size cap, and Emit and Dump print the result as text or JSON.
 * Every failure is thrown as a Failure whose exit code main returns.
 */
#include "cli/context.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/failure.h"

namespace rwcli {

Address RequirePrinter(const Globals &globals, std::initializer_list<AddressKind> allowed, const char *command) {
  if (globals.printer.empty())
    throw Failure(kExitUsage, std::string(command) + " needs a printer: give -p ADDRESS or set ROLLWISE_PRINTER");
  std::string why;
  const auto address = ParseAddress(globals.printer, &why);
  if (!address) throw Failure(kExitUsage, why);
  for (AddressKind kind : allowed)
    if (kind == address->kind) return *address;
  std::string kinds;
  // The allowed kinds are joined with commas, each followed by a colon, so the message names every
  // kind the command takes.
  for (AddressKind kind : allowed) kinds += std::string(kinds.empty() ? "" : ", ") + KindName(kind) + ":";
  throw Failure(kExitUsage,
                std::string(command) + " cannot use a " + KindName(address->kind) + ": address; it takes " + kinds);
}

std::string ReadInput(const std::string &path, size_t limit) {
  std::string data;
  std::FILE *f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) throw Failure(kExitInput, "cannot read " + path + ": " + std::strerror(errno));
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    data.append(buffer, n);
    // Checked after each append, so reading stops at most one 64 KiB buffer past the limit; the
    // default 256 << 20 shows as 256 MiB.
    if (data.size() > limit) {
      if (f != stdin) std::fclose(f);
      throw Failure(kExitInput, path + " is larger than " + std::to_string(limit >> 20) + " MiB");
    }
  }
  const bool failed = std::ferror(f);
  // errno is saved before fclose can change it.
  const int error = errno;
  if (f != stdin) std::fclose(f);
  if (failed) throw Failure(kExitInput, "cannot read " + path + ": " + std::strerror(error));
  return data;
}

std::string Dump(const nlohmann::json &value) {
  // Compact output; invalid UTF-8 is replaced instead of making dump throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Emit(const Globals &globals, nlohmann::json result, const std::string &human) {
  if (globals.json) {
    result["ok"] = true;
    std::cout << Dump(result) << std::endl;
  } else if (!human.empty()) {
    std::cout << human << (human.back() == '\n' ? "" : "\n") << std::flush;
  }
}

}  // namespace rwcli
