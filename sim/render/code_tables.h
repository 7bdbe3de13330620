// The single-byte character code tables (ESC t n): what the bytes 80h-FFh
// draw in each. The PC code pages are iconv's; the tables iconv does not
// have are written out here.
#pragma once

#include <array>

namespace rwsim {

// The 128 characters of table `table` when it is one of ours, else null.
const std::array<char32_t, 128> *OwnCodeTable(int table);
// iconv's name of the code page behind table `table` (PC437 for a number
// the printer does not know).
const char *CodeTableIconvName(int table);

}  // namespace rwsim
