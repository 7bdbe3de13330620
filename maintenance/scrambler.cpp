/*
 * Derives a scrambling seed from the time and a one-byte key from that seed.
 */
#include "maintenance/scrambler.h"

#include <random>

namespace rw {
namespace {
constexpr uint8_t kTag[4] = {'R', 'W', 'J', 'X'};
constexpr uint8_t kFeedback = 0xA6;
}  // namespace

// A private generator: drawing must not disturb the caller's rand() state.
int ScramblerSeed(std::time_t now) {
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(now));
  // The mask keeps the seed in 0 to 32767, so the two seed bytes taken below lose none of it.
  return static_cast<int>(generator() & 0x7FFF);
}

uint8_t ScramblerKey(int seed) {
  const uint8_t bytes[6] = {static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed), kTag[0], kTag[1], kTag[2],
                            kTag[3]};
  // Starts from all ones and takes the seed's high byte first, shifting each byte out from its low
  // bit.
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
