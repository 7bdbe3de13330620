// Why a status query gave up, in the words of the status the printer
// reported. Each records the reason and returns 0, the query's result.
#pragma once

#include <cstdint>

#include "sdk/handle.h"

namespace rw {

// Status push mode: the error and information status words of the packets.
int SetPushedErrorReason(uint64_t errorStatus);
int SetPushedOfflineReason(uint64_t infoStatus);
int SetLinkLostReason(const Handle &h);
// The answer to DLE EOT 1 had its off-line bit set.
int SetRealTimeOfflineReason(int status);
// The process-ID answer did not say "printed", or named another request.
int SetUnprintedReason(uint8_t answer);
int SetOtherProcessReason(uint8_t asked, const uint8_t six[6]);

}  // namespace rw
