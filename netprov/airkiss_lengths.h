// The datagram lengths that carry a network name and password to a
// printer listening in monitor mode: the guide code, the magic code (total
// length and the name's CRC), then, repeated, the prefix code (the
// password's length) and the sequence of 4-byte blocks of password, random
// byte and name, each block with its index and CRC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rw {

// Password, random byte and name together: the magic code carries their
// length in 8 bits.
constexpr size_t kAirkissMaxData = 255;
// Sequence lengths are 0x100 plus a data byte.
constexpr size_t kAirkissMaxLength = 0x1FF;

constexpr int kAirkissGuideRepeats = 50;
constexpr int kAirkissMagicRepeats = 20;
constexpr int kAirkissSequenceRepeats = 30;

// Empty when the password, the random byte and the name exceed
// kAirkissMaxData bytes.
std::vector<uint16_t> AirkissLengths(std::string_view ssid, std::string_view password, uint8_t random);

}  // namespace rw
