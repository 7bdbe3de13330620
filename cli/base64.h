#pragma once

#include <string>
#include <string_view>

namespace rwcli {

// Standard alphabet; stops at the first character outside it (padding
// included), so a clean unpadded text decodes whole.
std::string DecodeBase64(std::string_view text);

}  // namespace rwcli
