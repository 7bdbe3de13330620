// Status push mode: the handshake an open runs to switch the printer into
// pushing status packets, and the link supervision that judges the
// connection by their arrival.
#pragma once

#include <cstdint>

#include "sdk/handle.h"

namespace rw {

struct StatusPush {
  static constexpr uint16_t kMinProtocolVersion = 2;
  static constexpr int kRounds = 6;
  static constexpr unsigned kRoundWaitMs = 1000;
  static constexpr unsigned kWriteTimeoutMs = 10000;
  static constexpr uint64_t kAliveWindowMs = 6000;
  static constexpr uint64_t kAliveWindowTcpMs = 10000;
};

// The transport code k of the enable command for a port kind.
uint8_t StatusPushTransportCode(int kind);

// True once the printer answered the challenge and reported a protocol
// version the library understands; runs inside the open. A failure records
// its reason: no answer, a wrong one, or the link lost.
bool RunStatusPushHandshake(Handle &handle);

// JX_Port_IsConnectionValid's judgement: open, and in status push mode a
// status packet (type 0 or 6) recently enough. False records why.
bool ConnectionAlive(Handle &handle);

}  // namespace rw
