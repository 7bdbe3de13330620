/*
 * Computes the CRC-8 bit by bit with 0x8C, the reflected form of the header's polynomial; empty
 * input returns 0.
 */
#include "codec/airkiss_crc.h"

namespace rw {

uint8_t AirkissCrc8(const uint8_t *data, size_t size) {
  uint8_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : crc >> 1;
  }
  return crc;
}

}  // namespace rw
