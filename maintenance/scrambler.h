// The data scrambler behind JX_CRC_Encrypt: a one-byte key from a CRC-8
// over the seed and a fixed tag. Whoever unscrambles derives the same key
// from the seed the caller was given.
#pragma once

#include <cstdint>
#include <ctime>

namespace rw {

// The seed a call made at `now` draws: the same within one second.
int ScramblerSeed(std::time_t now);
uint8_t ScramblerKey(int seed);

}  // namespace rw
