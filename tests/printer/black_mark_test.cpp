// Black-mark paper commands.
#include <climits>

#include "receipt_test_support.h"

namespace rw::test {
namespace {

// Lists each black-mark call with the bytes it must send, and both tests use that one list.
// Numbers go out low byte first: 500 is F4 01, and 0x12345 keeps only its low 16 bits, 45 23. A
// position carries a direction byte, 01 when negative, and then its magnitude, so -300 sends 01 2C
// 01 and INT_MIN sends 01 00 00.
std::vector<CommandCase> BlackMarkCommands() {
  return {
      {"enable", [](JX_HANDLE h) { return JX_BlackMark_EnableBlackMarkMode(h); }, {"1F 1B 1F 80 04 05 06 44"}},
      {"disable", [](JX_HANDLE h) { return JX_BlackMark_DisableBlackMarkMode(h); }, {"1F 1B 1F 80 04 05 06 66"}},
      {"max find length", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkMaxFindLength(h, 500); },
       {"1F 1B 1F 81 04 05 06 F4 01"}},
      {"max find length, 16 bits", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkMaxFindLength(h, 0x12345); },
       {"1F 1B 1F 81 04 05 06 45 23"}},
      {"find next", [](JX_HANDLE h) { return JX_BlackMark_FindNextBlackMark(h); }, {"1D 0C"}},
      {"print position 0", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkPaperPrintPosition(h, 0); },
       {"1D 28 46 04 00 01 00 00 00"}},
      {"print position back", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkPaperPrintPosition(h, -300); },
       {"1D 28 46 04 00 01 01 2C 01"}},
      {"cut position forward", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkPaperCutPosition(h, 20); },
       {"1D 28 46 04 00 02 00 14 00"}},
      {"cut position back", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkPaperCutPosition(h, -20); },
       {"1D 28 46 04 00 02 01 14 00"}},
      {"most negative position", [](JX_HANDLE h) { return JX_BlackMark_SetBlackMarkPaperCutPosition(h, INT_MIN); },
       {"1D 28 46 04 00 02 01 00 00"}},
      {"full cut", [](JX_HANDLE h) { return JX_BlackMark_FullCutBlackMarkPaper(h); }, {"1D 56 00"}},
      {"half cut", [](JX_HANDLE h) { return JX_BlackMark_HalfCutBlackMarkPaper(h); }, {"1D 56 01"}},
  };
}

// The bytes test and the dead-handle test share one case list, so a row added to it is checked
// both ways.
TEST(BlackMark, SendExactBytesInOneWrite) { ExpectCommands(BlackMarkCommands()); }

TEST(BlackMark, RefuseDeadHandlesAndClosedPorts) { ExpectDeadHandlesRefused(BlackMarkCommands()); }

}  // namespace
}  // namespace rw::test
