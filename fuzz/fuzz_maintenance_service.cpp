// Any request stream into the virtual printer's maintenance service: every
// answer is a single boot byte or a packet the library's receiver accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/packet_stream_codec.h"
#include "sim/maintenance/maintenance_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  rwsim::MaintenanceConfig config;
  config.flash.assign(4096, 0x5A);
  config.bootWindowMs = 50;
  config.bootAnswers = "xa";
  config.dropShare = (data[0] & 0x0F) / 15.0;
  config.corruptShare = (data[0] >> 4) / 15.0;
  config.seed = data[1];
  config.programLimit = 1 << 20;
  rwsim::MaintenanceService service(config);
  std::vector<rwsim::ServiceReply> out;
  uint64_t now = 0;
  // Feed in chunks whose sizes come from the input itself.
  for (size_t at = 2; at < size;) {
    size_t chunk = 1 + data[at] % 64;
    if (chunk > size - at) chunk = size - at;
    out.clear();
    service.Feed(data + at, chunk, now, &out);
    now += 7;
    at += chunk;
    for (const auto &reply : out) {
      if (reply.bytes.size() <= 1) continue;
      rw::PacketReceiver receiver;
      receiver.SetChecks(false, false);
      int packets = 0;
      for (uint8_t b : reply.bytes) packets += receiver.Feed(b) ? 1 : 0;
      if (packets != 1 || !receiver.Idle()) std::abort();
    }
  }
  if (service.Program().size() > config.programLimit) std::abort();
  return 0;
}
