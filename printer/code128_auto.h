// Code 128 data for the printer's GS k 73 command with the code sets chosen
// automatically: runs of four or more digits go in code set C (two digits
// per byte), everything else in code set B.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rw {

// Segments of "{B" + characters copied unchanged, or "{C" + one byte per
// digit pair (its value 0..99). Characters in B segments are not checked
// against the code set, and '{' is not doubled: the printer gets the text
// as given.
std::vector<uint8_t> BuildCode128AutoData(std::string_view text);

}  // namespace rw
