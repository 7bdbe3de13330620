// Reads a job's document into memory, bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace printer_app {

// The file's bytes, or nullopt with `why` (missing, unreadable, or larger
// than `limit` bytes).
std::optional<std::vector<uint8_t>> ReadJobFile(const char *path, size_t limit, std::string *why);

}  // namespace printer_app
