// What every command shares: the global options, the printer address,
// reading input and writing results for people or for scripts.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/address.h"

namespace rwcli {

struct Globals {
  std::string printer;  // -p, or ROLLWISE_PRINTER
  bool json = false;
  int timeoutMs = 5000;
};

// The printer address, which must be one of `allowed` for `command`.
Address RequirePrinter(const Globals &globals, std::initializer_list<AddressKind> allowed, const char *command);
// A whole file, or standard input for "-"; at most `limit` bytes.
std::string ReadInput(const std::string &path, size_t limit = size_t(256) << 20);
// The result: JSON on standard output with --json, else the human text.
void Emit(const Globals &globals, nlohmann::json result, const std::string &human);
std::string Dump(const nlohmann::json &value);

}  // namespace rwcli
