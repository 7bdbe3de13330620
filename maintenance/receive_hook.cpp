#include "maintenance/receive_hook.h"

#include <algorithm>
#include <cstring>

#include "sdk/handle.h"
#include "sdk/received_handler.h"

namespace rw {
namespace {

constexpr size_t kFirmwareTextLimit = 255;

// Worker thread: every received byte, in order. The firmware text changes
// before the reply is queued, so whoever the reply wakes already reads the
// new text.
void FeedMaintenance(Handle &h, const uint8_t *bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const StreamPacket *p = h.maintenance.Receive(bytes[i]);
    if (p == nullptr) continue;
    if (p->cmd == kCmdCommunicationTest) {
      const char *text = reinterpret_cast<const char *>(p->data);
      size_t n = strnlen(text, std::min<size_t>(p->length, kFirmwareTextLimit));
      std::lock_guard lock(h.packetMutex);
      h.firmwareVersion.assign(text, n);
    }
    h.maintenance.Deliver(*p);
  }
}

}  // namespace

void InstallMaintenanceReceiver() { SetMaintenanceReceiver(&FeedMaintenance); }

}  // namespace rw
