// JX_CRC_Encrypt: scrambles a caller's bytes with the key of a fresh seed.
#include <cstdint>
#include <ctime>

#include "base/guarded.h"
#include "base/last_error.h"
#include "maintenance/scrambler.h"
#include "rollwise.h"

int JX_CRC_Encrypt(const void *source, int count, void *destination, int *seed) {
  return rw::Guarded(-1, [&] {
    // A zero count accepts null pointers and still returns a fresh seed, but any positive count
    // needs both buffers.
    if (count < 0 || (count > 0 && (source == nullptr || destination == nullptr))) {
      rw::SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "%s", count < 0 ? "the count is negative"
                       : source == nullptr ? "the source is null" : "the destination is null");
      return -1;
    }
    // The seed comes from the current time and yields one key byte, so XORing the output with
    // ScramblerKey of the returned seed restores the input.
    const int s = rw::ScramblerSeed(std::time(nullptr));
    const uint8_t key = rw::ScramblerKey(s);
    const auto *in = static_cast<const uint8_t *>(source);
    auto *out = static_cast<uint8_t *>(destination);
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] ^ key);
    if (seed) *seed = s;
    return s;
  });
}
