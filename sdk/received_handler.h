// The handle's side of a port: every received chunk and every write passes
// through here.
#pragma once

#include <cstdint>

namespace rw {

// On the port's worker thread, per chunk: status packets to the status
// record and printer events, other bytes to the receive ring, every byte
// to the maintenance receiver, then the port-received event.
void OnPortReceived(const uint8_t *bytes, int count, void *token);
// After every write of at least one byte: the port-written event.
void OnPortWritten(const uint8_t *bytes, int count, void *token);

}  // namespace rw
