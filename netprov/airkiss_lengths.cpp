/*
 * Builds the Airkiss length list: 200 guide lengths and 80 magic lengths, then the prefix and data
 * sequence repeated 30 times.
 */
#include "netprov/airkiss_lengths.h"

#include <algorithm>

#include "codec/airkiss_crc.h"

namespace rw {
namespace {

uint8_t Crc8(const std::vector<uint8_t> &bytes) { return AirkissCrc8(bytes.data(), bytes.size()); }

}  // namespace

std::vector<uint16_t> AirkissLengths(std::string_view ssid, std::string_view password, uint8_t random) {
  const size_t total = password.size() + 1 + ssid.size();
  // An over-long input yields an empty list rather than a truncated one.
  if (total > kAirkissMaxData) return {};
  std::vector<uint8_t> data(password.begin(), password.end());
  data.push_back(random);
  data.insert(data.end(), ssid.begin(), ssid.end());

  std::vector<uint16_t> lengths;
  for (int i = 0; i < kAirkissGuideRepeats; ++i) lengths.insert(lengths.end(), {1, 2, 3, 4});

  // A high nibble of 0 is sent as 8: a length of 0 would say nothing.
  const uint8_t ssidCrc = Crc8(std::vector<uint8_t>(ssid.begin(), ssid.end()));
  const uint16_t totalHigh = (total >> 4) & 0x0F;
  // Example: a total of 20 (0x14) gives 0x01 and 0x14; a total of 10 gives 0x08 and 0x1A.
  const uint16_t magic[] = {static_cast<uint16_t>(totalHigh == 0 ? 0x08 : totalHigh),
                            static_cast<uint16_t>(0x10 | (total & 0x0F)), static_cast<uint16_t>(0x20 | (ssidCrc >> 4)),
                            static_cast<uint16_t>(0x30 | (ssidCrc & 0x0F))};
  for (int i = 0; i < kAirkissMagicRepeats; ++i) lengths.insert(lengths.end(), std::begin(magic), std::end(magic));

  const auto passwordLength = static_cast<uint8_t>(password.size());
  const uint8_t passwordCrc = Crc8({passwordLength});
  const uint16_t prefix[] = {static_cast<uint16_t>(0x40 | (passwordLength >> 4)),
                             static_cast<uint16_t>(0x50 | (passwordLength & 0x0F)),
                             static_cast<uint16_t>(0x60 | (passwordCrc >> 4)),
                             static_cast<uint16_t>(0x70 | (passwordCrc & 0x0F))};
  std::vector<uint16_t> sequence(std::begin(prefix), std::end(prefix));
  // The data is cut into 4-byte blocks, the last possibly shorter: 10 bytes make blocks 0 to 2,
  // the last holding 2 bytes. At most 255 bytes means at most 64 blocks, so the index stays below
  // 0x40.
  for (size_t at = 0, index = 0; at < data.size(); at += 4, ++index) {
    std::vector<uint8_t> block{static_cast<uint8_t>(index)};
    block.insert(block.end(), data.begin() + at, data.begin() + std::min(at + 4, data.size()));
    // The CRC covers the index byte and the block's data; OR-ing in 0x80 hides its top bit.
    sequence.push_back(0x80 | Crc8(block));
    sequence.push_back(static_cast<uint16_t>(0x80 | index));
    // Data bytes go out as 0x100 plus the byte, up to kAirkissMaxLength.
    for (size_t i = 1; i < block.size(); ++i) sequence.push_back(static_cast<uint16_t>(0x100 + block[i]));
  }
  for (int i = 0; i < kAirkissSequenceRepeats; ++i) lengths.insert(lengths.end(), sequence.begin(), sequence.end());
  return lengths;
}

}  // namespace rw
