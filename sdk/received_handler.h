// The handle's side of a port: every received chunk and every write passes
// through here.
#pragma once

#include <cstdint>

namespace rw {

class Handle;

// On the port's worker thread, per chunk: status packets to the status
// record and printer events, other bytes to the receive ring, every byte
// to the maintenance packet framing (whose packets go to the handle's
// packet listener), then the port-received event.
void OnPortReceived(const uint8_t *bytes, int count, void *token);
// After every write of at least one byte: the port-written event.
void OnPortWritten(const uint8_t *bytes, int count, void *token);

// Gives a port the handle's received handler before it opens, so that
// bytes the device sends before the handle is attached are kept and not
// lost; openers call it on the new port before opening it.
class VqIO;
void ReceiveFromOpen(Handle &handle, VqIO &port);
// Part of attach: replays the kept bytes through the received handler and
// lets later chunks through. False when the port was not prepared so.
bool ReplayEarlyBytes(Handle &handle);
// For an open that fails after its port opened: releases a port worker
// that waits for the replay.
void AbandonEarlyBytes(Handle &handle);

}  // namespace rw
