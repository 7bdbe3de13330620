// Any datagram through the discovery reply parser: only the two reply
// sizes are taken, and the name never reaches past its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codec/discovery_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto reply = rw::ParseDiscoveryReply(data, size);
  if (!reply) return 0;
  if (size != rw::kEpsonReplySize && size != rw::kStrReplySize) std::abort();
  if (reply->name.size() > rw::kEpsonNameSize || reply->name.find('\0') != std::string::npos) std::abort();
  if (rw::MacText(reply->mac).size() != 17) std::abort();
  return 0;
}
