// The CRC-8 that Airkiss datagram lengths carry their checks in: the
// Dallas/Maxim one (polynomial x^8 + x^5 + x^4 + 1, least significant bit
// first, initial value 0, no final XOR). Shared by the library, which
// sends the lengths, and the virtual printer, which decodes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rw {

uint8_t AirkissCrc8(const uint8_t *data, size_t size);

}  // namespace rw
