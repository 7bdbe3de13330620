// Any run of datagram lengths through the virtual printer's Airkiss
// receiver: it never reads past what it holds, and whatever it decodes
// fits the length the magic code can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "netprov/airkiss_lengths.h"
#include "sim/airkiss_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rwsim::AirkissDecoder decoder;
  // Two bytes a length, up to what a sender may send and a little beyond.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const unsigned length = (data[i] | data[i + 1] << 8) % 0x240;
    const auto message = decoder.Feed(length);
    if (!message) continue;
    if (message->ssid.size() + message->password.size() + 1 > rw::kAirkissMaxData) std::abort();
    decoder.Reset();
  }
  return 0;
}
