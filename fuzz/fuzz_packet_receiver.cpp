// Any byte stream through the maintenance packet framing and a handle's
// reply queue: packets never claim more data than arrived, and the queue
// hands back what was delivered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/event_count.h"
#include "maintenance/maintenance_state.h"
#include "codec/packet_stream_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  rw::PacketReceiver receiver;
  rw::EventCount activity;
  rw::MaintenanceState state(activity);
  // The first byte picks the check switches (UDP handles run without).
  receiver.SetChecks(data[0] & 1, data[0] & 2);
  size_t delivered = 0, sinceStart = 0;
  for (size_t i = 1; i < size; ++i) {
    ++sinceStart;
    if (!receiver.Feed(data[i])) continue;
    const rw::StreamPacket &p = receiver.Packet();
    if (size_t{p.length} + 12 > sinceStart) std::abort();  // more than arrived
    sinceStart = 0;
    state.OnPacket(p);
    ++delivered;
    // Take some replies back (the oldest with that cmd and para), leave
    // others queued.
    if (data[i] & 1) {
      if (!state.TakeReply(p.cmd, p.para)) std::abort();
      --delivered;
    }
  }
  if (state.QueuedReplies() != delivered) std::abort();
  state.ClearReplies();
  return 0;
}
