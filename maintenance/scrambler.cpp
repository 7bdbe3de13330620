#include "maintenance/scrambler.h"

#include <cstring>
#include <random>

#include "base/guarded.h"
#include "rollwise.h"

namespace rw {
namespace {
constexpr uint8_t kTag[4] = {'R', 'W', 'J', 'X'};
constexpr uint8_t kFeedback = 0xA6;
}  // namespace

// A private generator: drawing must not disturb the caller's rand() state.
int ScramblerSeed(std::time_t now) {
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(now));
  return static_cast<int>(generator() & 0x7FFF);
}

uint8_t ScramblerKey(int seed) {
  const uint8_t bytes[6] = {static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed), kTag[0], kTag[1], kTag[2],
                            kTag[3]};
  uint8_t crc = 0xFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) {
      if (crc & 1) crc ^= kFeedback;
      crc >>= 1;
    }
  }
  return crc;
}

}  // namespace rw

int JX_CRC_Encrypt(const void *source, int count, void *destination, int *seed) {
  return rw::Guarded(-1, [&] {
    if (count < 0 || (count > 0 && (source == nullptr || destination == nullptr))) return -1;
    const int s = rw::ScramblerSeed(std::time(nullptr));
    const uint8_t key = rw::ScramblerKey(s);
    const auto *in = static_cast<const uint8_t *>(source);
    auto *out = static_cast<uint8_t *>(destination);
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] ^ key);
    if (seed) *seed = s;
    return s;
  });
}
