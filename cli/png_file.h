#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rwcli {

// Writes black (true) and white dots as a greyscale PNG; throws a
// Failure when the file cannot be written.
void WritePng(const std::string &path, const std::vector<bool> &black, int width, int height);

}  // namespace rwcli
