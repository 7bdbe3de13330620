// Any datagram as a configuration reply to each request, and as a request
// the virtual printer reads: a request it accepts is one whose
// confirmation the library takes as that request's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/config_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const rw::MacAddress mac{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  for (const auto &request : {rw::MakeConfirmRequest(mac), rw::MakeNameRequest(mac, "Hall"),
                              rw::MakeAddressRequest(mac, true, {10, 0, 0, 7}, {255, 0, 0, 0}, {10, 0, 0, 1})})
    (void)rw::IsConfigReply(request, data, size);

  const auto parsed = rw::ParseConfigRequest(data, size);
  if (!parsed) return 0;
  const std::vector<uint8_t> request(data, data + size);
  const auto reply = rw::MakeConfigReply(*parsed);
  if (!rw::IsConfigReply(request, reply.data(), reply.size())) std::abort();
  return 0;
}
